// libFuzzer target for reading a design file: bytes are split into lines, the header is tested and
// the lines are read into a design. A design that reads whole must come back unchanged from its own
// lines, and every failure must be the integer message or, for a file name longer than the system
// takes, the file name message, or for an added value's line that line's place and its problem. The inputs go
// up to one byte past the largest design file read (tools/fuzz.sh sets -max_len).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "design/DesignFile.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "design file fuzz: %s\n", what);
    std::abort();
  }
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisolet::design;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitDesignText(bytes);
  for (const std::string& line : lines) {
    Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
          "a line holds a break or a NUL");
  }
  const bool header = DesignHeaderMatches(lines);
  Check(header == (!lines.empty() && lines[0] == kDesignHeader), "header test disagrees");

  SaverSettings read;
  try {
    ReadDesignLines(lines, read);
  } catch (const DesignFileError& e) {
    std::string_view message = e.what();
    // A "Name=value" line after the eighteenth names its place, then says what is wrong with it.
    if (message.starts_with("Line ")) {
      Check(e.LineIndex() >= kDesignLineCount && e.LineIndex() < lines.size(),
            "an added value's line is misplaced");
      Check(message.find(" (" + e.ValueName() + "): ") != std::string_view::npos,
            "the line's value is not named");
      Check(e.Problem().size() < message.size() && EndsWith(message, e.Problem()),
            "the problem is not the message's end");
      message = e.Problem();
      if (EndsWith(message, ")") && message.find(" is out of range (") != std::string_view::npos) return 0;
      if (EndsWith(message, "' is not true or false")) return 0;
    } else {
      Check(e.LineIndex() != std::string::npos && e.LineIndex() < kDesignLineCount, "a line is not placed");
    }
    Check(message.starts_with("'") && (EndsWith(message, "' is not a valid integer value") ||
                                       EndsWith(message, "' is not a valid file name")),
          "unexpected failure message");
    // A message quotes at most a few hundred bytes of a line, however long the line.
    Check(message.size() <= 300, "a message quotes a long line whole");
    return 0;
  }

  const std::vector<std::string> built = BuildDesignLines(read);
  Check(built.size() >= kDesignLineCount && built.size() <= kDesignLineCount + kAddedValues.size() &&
            DesignHeaderMatches(built),
        "built lines malformed");
  // Start the second read from a different record, so an unassigned field would show.
  SaverSettings again;
  again.FileName = "x";
  again.Vsize = again.Hsize = again.Pos = again.Effect = again.EffectSpeed = -7;
  again.HstepF = again.VstepF = again.CircleCenterNo = again.DiaMeter = again.DiaMeter1 = -7;
  again.ImageWidth = again.ImageHeight = -7;
  again.CircleCenterEnabled = !read.CircleCenterEnabled;
  again.ElipseEnabled = !read.ElipseEnabled;
  again.VideoImage = !read.VideoImage;
  again.ImageFile = "y";
  again.Screens = read.Screens == 1 ? 2 : 1;
  again.Fit = read.Fit == 1 ? 2 : 1;
  again.Folder = read.Folder + "z";
  again.Order = read.Order == 1 ? 0 : 1;
  again.PictureSeconds = read.PictureSeconds == 1 ? 2 : 1;
  again.RandomStart = !read.RandomStart;
  try {
    ReadDesignLines(built, again);
  } catch (const DesignFileError&) {
    Check(false, "built lines do not read back");
  }
  Check(again == read, "round trip changed the design");

  // The lines as a file (each with CR LF) split back into the same lines.
  std::string file;
  for (const std::string& line : built) file += line + "\r\n";
  Check(SplitDesignText(file) == built, "file form does not split back");
  return 0;
}

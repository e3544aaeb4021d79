// What the decoder opens and what it refuses, on files made here: only the containers it means to
// play, from the one file named (a playlist, a list of other files or a picture is refused at once,
// whatever it names: itself, a neighbour, a file:// address, a named pipe); and only frames whose
// number held at once times their size fits the budget, decoded smaller where the codec can.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/MediaLimits.h"
#include "platform/media/backend/VideoDecoder.h"
#include "tests/support/TempDir.h"

namespace brisolet::media {
namespace {

namespace fs = std::filesystem;

using ScratchDir = test_support::TempDir;

// Hands the arguments to a shell unescaped, so callers put single quotes round paths, and a path
// must hold no single quote itself. Input comes from /dev/null so that ffmpeg cannot wait on or
// swallow the terminal's input. Only exit status 0 counts as true: a missing ffmpeg or a missing
// encoder both give false, with the messages discarded.
bool Ffmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -v error -y " + arguments + " </dev/null >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The stream is a temporary, so it is flushed and closed when the statement ends, before the
// decoder opens the file by its path. A failed write is not reported here.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A short valid video beside the hostile files, for them to name.
std::string MakeNeighbour(const fs::path& dir) {
  const fs::path file = dir / "other.ts";
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns a string. A failure is recorded, and the path is returned all the same.
  EXPECT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=160x120:r=10:d=1 -c:v mpeg2video '" + file.string() + "'"));
  return file.string();
}

VideoDecoder::OpenResult Open(VideoDecoder& decoder, const std::string& file) {
  // The ten seconds count from this call, so each open gets its own deadline.
  return decoder.OpenFile(file, VideoDecoder::Clock::now() + std::chrono::seconds(10));
}

// --- containers ---------------------------------------------------------------------------------

struct RefusedCase {
  // Also the last part of the generated test's name, so it must be unique in its suite and hold
  // only characters gtest accepts there.
  const char* name;
  // Writes the file to open into the folder (which holds other.ts, a valid video) and returns it.
  std::function<fs::path(const fs::path& dir, const std::string& neighbour)> make;
  // Matched as a substring, so a case can give just the part of the reason it cares about.
  const char* detail;  // in the reason
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type;
// without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(VideoDecoderRefusedTest, IsNoVideoAndOpensNothingElse) {
  const RefusedCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Made before the case's own file, which may name it: a playlist pointing at nothing would be
  // refused even by a decoder that follows playlists.
  const std::string neighbour = MakeNeighbour(dir.path());
  const fs::path file = c.make(dir.path(), neighbour);
  // An empty path is how a case says it could not build its file. Stopping here keeps a failed
  // setup from passing as a refusal.
  ASSERT_FALSE(file.empty());
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened = Open(decoder, file.string());
  EXPECT_EQ(opened.error, VideoDecoder::Error::NotAVideo) << opened.detail;
  EXPECT_NE(opened.detail.find(c.detail), std::string::npos) << opened.detail;
  VideoDecoder::Frame frame;
  // A refused open must leave nothing to play. As no frame is expected, none is freed here.
  EXPECT_FALSE(decoder.Next(frame));
}

// Ends after the #EXTINF line, so whatever a case appends first is read as the address of the
// segment.
const std::string kPlaylist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n";
// The middle is libavformat's own long name for its HLS demuxer, so the match depends on that
// library's wording as well as on the decoder's.
const char kHls[] = "its format, Apple HTTP Live Streaming, is not one this player opens";

INSTANTIATE_TEST_SUITE_P(
    Files, VideoDecoderRefusedTest,
    testing::Values(
        RefusedCase{"PlaylistNamingItself",
                    [](const fs::path& dir, const std::string&) {
                      // A master playlist: the line after #EXT-X-STREAM-INF names a variant
                      // playlist, here the file itself, so following it would open the same file
                      // over and over.
                      Write(dir / "movie.avi", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmovie.avi\n");
                      return dir / "movie.avi";
                    },
                    kHls},
        RefusedCase{"PlaylistNamingANeighbour",
                    [](const fs::path& dir, const std::string&) {
                      fs::create_directory(dir / "sub");
                      // Relative addresses resolve against the playlist's own folder, so from sub
                      // this reaches the valid video one level up.
                      Write(dir / "sub" / "movie.avi", kPlaylist + "../other.ts\n#EXT-X-ENDLIST\n");
                      return dir / "sub" / "movie.avi";
                    },
                    kHls},
        RefusedCase{"PlaylistNamingAFileAddress",
                    [](const fs::path& dir, const std::string& neighbour) {
                      Write(dir / "movie.avi", kPlaylist + "file://" + neighbour + "\n#EXT-X-ENDLIST\n");
                      return dir / "movie.avi";
                    },
                    kHls},
        RefusedCase{"PlaylistOfANamedPipe",
                    [](const fs::path& dir, const std::string&) {
                      // Opening a pipe to read blocks until someone opens it to write, and nobody
                      // does here, so a decoder that followed the playlist could hang instead of
                      // failing.
                      if (mkfifo((dir / "part.ts").c_str(), 0600) != 0) return fs::path();
                      Write(dir / "movie.avi", kPlaylist + "part.ts\n#EXT-X-ENDLIST\n");
                      return dir / "movie.avi";
                    },
                    kHls},
        RefusedCase{"PlaylistOfATerminal",
                    [](const fs::path& dir, const std::string&) {
                      // Opening /dev/ptmx allocates a new pseudoterminal, so merely opening the
                      // segment has an effect. The link lets the playlist name it as an ordinary
                      // neighbour.
                      fs::create_symlink("/dev/ptmx", dir / "part.ts");
                      Write(dir / "movie.avi", kPlaylist + "part.ts\n#EXT-X-ENDLIST\n");
                      return dir / "movie.avi";
                    },
                    kHls},
        RefusedCase{"ListOfOtherFiles",
                    [](const fs::path& dir, const std::string&) {
                      Write(dir / "movie.avi", "ffconcat version 1.0\nfile other.ts\n");
                      return dir / "movie.avi";
                    },
                    "is not one this player opens"},
        RefusedCase{"PictureSavedAsAVideo",
                    [](const fs::path& dir, const std::string&) {
                      const fs::path file = dir / "movie.avi";
                      // -f image2 overrides the .avi extension, so the file holds a bare JPEG
                      // picture and no AVI container.
                      if (!Ffmpeg("-f lavfi -i testsrc=s=160x120 -frames:v 1 -c:v mjpeg -f image2 '" +
                                  file.string() + "'"))
                        return fs::path();
                      return file;
                    },
                    "is not one this player opens"},
        RefusedCase{"SoundAlone",
                    [](const fs::path& dir, const std::string&) {
                      const fs::path file = dir / "tone.wav";
                      if (!Ffmpeg("-f lavfi -i sine=frequency=440:duration=0.2 '" + file.string() + "'"))
                        return fs::path();
                      return file;
                    },
                    "is not one this player opens"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct ContainerCase {
  const char* name;
  // ffmpeg picks the container from this extension, so the name decides what the case tests; the
  // codec must be one that container can carry.
  const char* file;
  const char* codec;
};
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(VideoDecoderContainerTest, OpensAndDecodes) {
  const ContainerCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path file = dir.path() / c.file;
  // An ffmpeg without one of the encoders fails the case rather than skipping it.
  ASSERT_TRUE(Ffmpeg(std::string("-f lavfi -i testsrc=s=160x120:r=10:d=1 -c:v ") + c.codec + " '" +
                     file.string() + "'"));
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened = Open(decoder, file.string());
  ASSERT_EQ(opened.error, VideoDecoder::Error::None) << opened.detail;
  EXPECT_EQ(opened.width, 160);
  EXPECT_EQ(opened.height, 120);
  // Frames of 160 x 120 are small enough that the budget cuts neither the number held ahead nor
  // the decoded size.
  EXPECT_EQ(opened.ahead, VideoDecoder::kMostAhead);
  EXPECT_EQ(opened.reduction, 1);
  VideoDecoder::Frame frame;
  ASSERT_TRUE(decoder.Next(frame));
  EXPECT_EQ(frame.frame->width, 160);
  // The frame belongs to the caller after a successful Next, so each one has to be freed.
  av_frame_free(&frame.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, VideoDecoderContainerTest,
    testing::Values(ContainerCase{"Avi", "clip.avi", "mjpeg"}, ContainerCase{"Mp4", "clip.mp4", "mpeg4"},
                    ContainerCase{"Mov", "clip.mov", "mjpeg"}, ContainerCase{"Matroska", "clip.mkv", "mjpeg"},
                    ContainerCase{"WebM", "clip.webm", "libvpx"}, ContainerCase{"Asf", "clip.wmv", "wmv2"},
                    ContainerCase{"Ogg", "clip.ogv", "libtheora"},
                    ContainerCase{"MpegProgramStream", "clip.mpg", "mpeg2video"},
                    ContainerCase{"MpegTransportStream", "clip.ts", "mpeg2video"}),
    [](const testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

// --- the frames' budget -------------------------------------------------------------------------

struct BudgetCase {
  const char* name;
  // Placed after the generated colour input on the command line, so these options apply to the
  // output.
  const char* source;  // ffmpeg's input and encoder options
  int width, height;
  VideoDecoder::Error error;
  int reduction;  // a video that opens: how many times smaller each side decodes
  int ahead;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderBudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(VideoDecoderBudgetTest, FramesHeldFitTheBudget) {
  const BudgetCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path file = dir.path() / "big.avi";
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                     ":r=2:d=1 " + c.source + " '" + file.string() + "'"));
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened = Open(decoder, file.string());
  ASSERT_EQ(opened.error, c.error) << opened.detail;
  // The size is checked before the early return, so a video refused for its cost must still report
  // its dimensions.
  EXPECT_EQ(opened.width, c.width);
  EXPECT_EQ(opened.height, c.height);
  if (c.error != VideoDecoder::Error::None) return;
  EXPECT_EQ(opened.reduction, c.reduction);
  EXPECT_EQ(opened.ahead, c.ahead);
  // Every frame the source and the player may hold at once, at the size it is decoded, fits.
  EXPECT_LE(opened.frameBytes * (opened.ahead + VideoDecoder::kHeldBesidesAhead),
            platform::kMediaFrameBudgetBytes);
  VideoDecoder::Frame frame;
  ASSERT_TRUE(decoder.Next(frame));
  // Rounded up, so an odd side keeps its last partial pixel: 8192 at a reduction of 2 gives (8192
  // + 1) / 2 = 4096, and a side of 5 would give 3.
  EXPECT_EQ(frame.frame->width, (c.width + c.reduction - 1) / c.reduction);
  EXPECT_EQ(frame.frame->height, (c.height + c.reduction - 1) / c.reduction);
  av_frame_free(&frame.frame);
}

using E = VideoDecoder::Error;
// The reduction and ahead of a refused case are not compared; its 1 and 0 only fill the row.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoDecoderBudgetTest,
    testing::Values(
        BudgetCase{"ScreenSizedMotionJpeg", "-c:v mjpeg -pix_fmt yuvj422p", 1920, 1080, E::None, 1, 3},
        // 128 MB a frame at 4:2:2: decoded at half the size, 32 MB.
        BudgetCase{"MotionJpegOf8192Square", "-c:v mjpeg -pix_fmt yuvj422p", 8192, 8192, E::None, 2, 3},
        BudgetCase{"MotionJpegOf8192Square420", "-c:v mjpeg -pix_fmt yuvj420p", 8192, 8192, E::None, 2, 3},
        // 50 MB a frame, which H.264 cannot decode smaller: two frames ahead instead of three.
        BudgetCase{"H264Of8kUhd", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", 7680, 4320, E::None, 1,
                   2},
        // 128 MB a frame in RGB555, at its one size: not even one frame ahead fits.
        BudgetCase{"MsVideo1Of8192Square", "-c:v msvideo1", 8192, 8192, E::TooCostly, 1, 0}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// --- a decoder that refuses the data -----------------------------------------------------------

TEST(VideoDecoderRefusalTest, AStreamThatItsDecoderRefusesIsToldFromACodecThatIsMissing) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path file = dir.path() / "tiny.avi";
  ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=160x120:r=10:d=1 -c:v msvideo1 '" + file.string() + "'"));
  // The headers claim frames of 1 x 1 pixels.
  std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
  // The offsets are searched for in this copy, while put32 changes the file itself, in place and
  // without altering its length.
  std::string data((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
  // Writes the low byte first, as RIFF files store numbers: 1 becomes 01 00 00 00. The seek also
  // lets the stream turn from reading to writing.
  const auto put32 = [&](std::size_t at, uint32_t value) {
    bytes.seekp(std::streamoff(at));
    for (int i = 0; i < 4; ++i) bytes.put(char((value >> (8 * i)) & 0xff));
  };
  const std::size_t avih = data.find("avih"), strf = data.find("strf");
  ASSERT_NE(avih, std::string::npos);
  ASSERT_NE(strf, std::string::npos);
  // Past the tag and the chunk size, 4 bytes each, the main AVI header has its width at 32 and its
  // height at 36. The stream's bitmap header, patched below, has them at 4 and 8. Microsoft Video
  // 1 codes blocks of 4 x 4 pixels, so a 1 x 1 frame holds no whole block.
  put32(avih + 8 + 32, 1);
  put32(avih + 8 + 36, 1);
  put32(strf + 8 + 4, 1);
  put32(strf + 8 + 8, 1);
  // Flushes the patched bytes before the decoder opens the file by its path.
  bytes.close();
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened = Open(decoder, file.string());
  EXPECT_EQ(opened.error, VideoDecoder::Error::Refused) << opened.detail;
  EXPECT_EQ(opened.detail, "MSVIDEO1");
}

TEST(VideoDecoderRefusalTest, DamagedHevcParametersAreRefusedByItsDecoderNotMissingFromTheBuild) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path file = dir.path() / "hevc.mp4";
  // Unlike the other tests, a failed encode skips this one, since many ffmpeg builds lack libx265.
  if (!Ffmpeg("-f lavfi -i testsrc=s=160x120:r=10:d=1 -c:v libx265 -x265-params log-level=none '" +
              file.string() + "'"))
    GTEST_SKIP() << "this ffmpeg cannot encode HEVC (libx265)";
  std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
  const std::size_t hvcc = data.find("hvcC");
  ASSERT_NE(hvcc, std::string::npos);
  // The parameter sets in the decoder's configuration, inverted.
  for (std::size_t at = hvcc + 4 + 22; at < hvcc + 4 + 60 && at < data.size(); ++at) {
    // The loop starts 22 bytes into the hvcC payload, past the record's fixed fields, at the count
    // of parameter set arrays. It inverts up to 38 bytes; the box's size and tag stay intact, so
    // the container itself still parses.
    bytes.seekp(std::streamoff(at));
    // Inverting changes every byte whatever it held, 0x01 becoming 0xfe, where a fixed value could
    // match what was there.
    bytes.put(char(~data[at]));
  }
  bytes.close();
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened = Open(decoder, file.string());
  EXPECT_EQ(opened.error, VideoDecoder::Error::Refused) << opened.detail;
  // Compared whole, not as a substring: the reason must be the codec's name and nothing more.
  EXPECT_EQ(opened.detail, "HEVC");
}

}  // namespace
}  // namespace brisolet::media

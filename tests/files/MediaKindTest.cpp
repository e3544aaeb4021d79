// Telling a video from a picture by a file's first bytes: every container the player opens and
// every picture format the program loads, near misses of each, and names that are no regular file.

#include <gtest/gtest.h>

#include "platform/files/MediaKind.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test_support::TempDir;
using test_support::WriteBytes;

// Runs one table of labelled byte strings through two entry points: MediaKindOfHead gets the bytes
// from memory, SniffMediaKind reads them back from a temporary file. Small builders assemble the
// heads whose size fields or packet spacing matter, and each table row becomes a test of its own.
// The separate tests at the end cover what a row cannot express: a file that stops inside its
// signature, names that are missing or lead to a folder, pipe, device or link, and the words for
// the kinds. Tests that need files make their own TempDir, so they share no state.
struct HeadCase {
  const char* name;
  std::string head;
  MediaKind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeadCase; without it a failure would dump the object's raw bytes.
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

// `count` packets of `size` bytes, each beginning with the sync byte after `prefix` bytes.
std::string Packets(std::size_t size, std::size_t prefix, int count, char sync = '\x47') {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::string packet(size, '\xFF');
    // The filler differs from the sync byte, so each packet holds it once: Packets(192, 4, 3) has
    // it at offsets 4, 196 and 388. The prefix must be smaller than the size.
    packet[prefix] = sync;
    bytes += packet;
  }
  return bytes;
}

std::string Atom(std::uint32_t size, const char* type) {
  std::string atom;
  // Writes the size big-endian, highest byte first: 1000 becomes 00 00 03 E8.
  for (int shift = 24; shift >= 0; shift -= 8) atom += static_cast<char>((size >> shift) & 0xFF);
  // The size is only declared: with a four-letter type the result is 24 bytes long whatever the
  // size says, so 0, 1 and 4 can be tried too.
  return atom + type + std::string(16, '\0');
}

std::string Bitmap(std::uint8_t infoSize) {
  // The header size lands at offset 14 as a little-endian 32-bit number; 40 gives 28 00 00 00.
  return "BM"s + std::string(12, '\0') + static_cast<char>(infoSize) + "\0\0\0"s;
}

// The s suffix keeps zero bytes inside a literal, where a plain C string would end at the first. A
// zero before a letter such as the A of AVI is written \0, because a hex escape would swallow the
// letter as another digit.
const HeadCase kHeads[] = {
    {"Avi", "RIFF\x10\0\0\0AVI LIST"s, MediaKind::Video},
    {"WaveIsNoVideo", "RIFF\x10\0\0\0WAVEfmt "s, MediaKind::Other},
    {"Mp4", Atom(32, "ftyp") + "isom", MediaKind::Video},
    {"QuickTimeMovieFirst", Atom(1000, "moov"), MediaKind::Video},
    {"QuickTimeDataFirst", Atom(0, "mdat"), MediaKind::Video},
    {"QuickTimeLargeDataFirst", Atom(1, "mdat"), MediaKind::Video},
    {"QuickTimeWide", Atom(8, "wide"), MediaKind::Video},
    {"AtomTooShortForItsHeader", Atom(4, "ftyp"), MediaKind::Other},
    {"UnknownAtom", Atom(32, "abcd"), MediaKind::Other},
    {"Matroska", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01"s, MediaKind::Video},
    {"Asf", "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s + std::string(8, '\0'),
     MediaKind::Video},
    {"AsfGuidCut", "\x30\x26\xB2\x75\x8E\x66\xCF\x11"s, MediaKind::Other},
    {"Ogg", "OggS\0\x02"s + std::string(20, '\0'), MediaKind::Video},
    {"OggWrongVersion", "OggS\x01\x02"s, MediaKind::Other},
    {"MpegProgramStream", "\0\0\x01\xBA\x44\0\x04\0"s, MediaKind::Video},
    {"MpegElementaryVideo", "\0\0\x01\xB3\x14\0\xF0\x13"s, MediaKind::Other},
    {"TransportStream", Packets(188, 0, 3), MediaKind::Video},
    {"TransportStreamWithTimeCodes", Packets(192, 4, 3), MediaKind::Video},
    {"TwoPacketsOnly", Packets(188, 0, 2), MediaKind::Other},
    {"PacketsWithoutSync", Packets(188, 0, 3, '\x46'), MediaKind::Other},
    {"Png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, MediaKind::Picture},
    {"PngWithLineEndsConverted", "\x89PNG\n\x1A\n\0\0\0\x0DIHDR"s, MediaKind::Other},
    {"Jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, MediaKind::Picture},
    {"JpegMarkerMissing", "\xFF\xD8\x00\xE0"s, MediaKind::Other},
    {"Gif87", "GIF87a\x01\0\x01\0"s, MediaKind::Picture},
    {"Gif89", "GIF89a\x01\0\x01\0"s, MediaKind::Picture},
    {"GifUnknownVersion", "GIF88a\x01\0"s, MediaKind::Other},
    {"BitmapInfoHeader", Bitmap(40), MediaKind::Picture},
    {"BitmapCoreHeader", Bitmap(12), MediaKind::Picture},
    {"BitmapV5Header", Bitmap(124), MediaKind::Picture},
    {"BitmapUnknownHeader", Bitmap(41), MediaKind::Other},
    {"TextStartingWithBM", "BM is a text file, not a bitmap"s, MediaKind::Other},
    {"Icon", "\0\0\x01\0\x01\0\x10\x10"s, MediaKind::Picture},
    {"IconOfNoImages", "\0\0\x01\0\0\0"s, MediaKind::Other},
    {"Empty", ""s, MediaKind::Other},
    {"Text", "hello, world\n"s, MediaKind::Other},
    {"ScriptNamedLikeAVideo", "#!/bin/sh\necho RIFF AVI\n"s, MediaKind::Other},
    // A signature found past the bytes that are looked at does not count.
    {"SignatureLate", std::string(kMediaHeadBytes, ' ') + "RIFF\0\0\0\0AVI "s, MediaKind::Other},
};

class MediaKindHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(MediaKindHead, IsToldByTheFirstBytes) {
  const HeadCase& c = GetParam();
  EXPECT_EQ(MediaKindOfHead(c.head), c.kind) << MediaKindName(MediaKindOfHead(c.head));
  // The same bytes in a file, whatever its name says.
  TempDir dir;
  const fs::path file = dir.path() / "named.jpg";
  // The padding continues every head, even the empty one, so a row's kind must hold both for the
  // bare bytes and with 0x55 after them. Two packets stay Other because no sync byte follows at
  // offset 376.
  WriteBytes(file, c.head + std::string(4000, '\x55'));
  EXPECT_EQ(SniffMediaKind(file), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Files, MediaKindHead, ::testing::ValuesIn(kHeads),
                         [](const ::testing::TestParamInfo<HeadCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique.
                           return std::string(info.param.name);
                         });

// The table's files are padded, so this one is written bare: it ends after 10 bytes, two short of
// the full "AVI " tag.
TEST(MediaKind, AFileCutShortInItsSignatureIsOther) {
  TempDir dir;
  const fs::path file = dir.path() / "cut.avi";
  WriteBytes(file, "RIFF\x10\0\0\0AV"s);
  EXPECT_EQ(SniffMediaKind(file), MediaKind::Other);
}

TEST(MediaKind, NamesOfNoRegularFileAreOtherWithoutBlocking) {
  TempDir dir;
  EXPECT_EQ(SniffMediaKind(dir.path() / "missing.avi"), MediaKind::Other);
  EXPECT_EQ(SniffMediaKind(dir.path()), MediaKind::Other);
#ifndef _WIN32
  const fs::path pipe = dir.path() / "pipe.avi";
  // Asserted, because without the pipe the next check would pass merely as a missing name.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(SniffMediaKind(pipe), MediaKind::Other);  // would wait for a writer for ever if opened plainly
  EXPECT_EQ(SniffMediaKind("/dev/zero"), MediaKind::Other);
  // A link is looked through to the file it names; a loop of links is nothing.
  const fs::path video = dir.path() / "real";
  WriteBytes(video, "RIFF\x10\0\0\0AVI LIST"s);
  fs::create_symlink(video, dir.path() / "link");
  EXPECT_EQ(SniffMediaKind(dir.path() / "link"), MediaKind::Video);
  // A symbolic link may name a target that does not exist yet, which lets the loop be closed by
  // the second call.
  fs::create_symlink(dir.path() / "loop2", dir.path() / "loop1");
  fs::create_symlink(dir.path() / "loop1", dir.path() / "loop2");
  EXPECT_EQ(SniffMediaKind(dir.path() / "loop1"), MediaKind::Other);
  // Root reads files whatever their mode bits say, and would find the picture.
  if (::geteuid() != 0) {
    const fs::path locked = dir.path() / "locked";
    // The content is a valid GIF head, so Other can only come from the file being unreadable.
    WriteBytes(locked, "GIF89a\x01\0\x01\0"s);
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(SniffMediaKind(locked), MediaKind::Other);
  }
#endif
}

// The names are compared as text; EXPECT_EQ on C strings would compare addresses.
TEST(MediaKind, KindsHaveNamesForMessages) {
  EXPECT_STREQ(MediaKindName(MediaKind::Video), "video");
  EXPECT_STREQ(MediaKindName(MediaKind::Picture), "picture");
  EXPECT_STREQ(MediaKindName(MediaKind::Other), "other");
}

}  // namespace
}  // namespace brisolet::files

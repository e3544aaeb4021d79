#include "platform/files/MediaKind.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/files/RegularFile.h"

namespace brisolet::files {

namespace {

bool StartsWith(std::string_view head, std::string_view signature, std::size_t at = 0) {
  return head.size() >= at + signature.size() && head.substr(at, signature.size()) == signature;
}

std::uint8_t Byte(std::string_view head, std::size_t at) { return static_cast<std::uint8_t>(head[at]); }

std::uint32_t BigEndian32(std::string_view head, std::size_t at) {
  return static_cast<std::uint32_t>(Byte(head, at)) << 24 |
         static_cast<std::uint32_t>(Byte(head, at + 1)) << 16 |
         static_cast<std::uint32_t>(Byte(head, at + 2)) << 8 | Byte(head, at + 3);
}

using namespace std::string_view_literals;

// MP4 and QuickTime: a file of atoms, each a 32-bit size and a four-letter type; the first one is
// the file type, or in older QuickTime files the movie, its data or padding. Its size is 0 (to the
// end of the file), 1 (a 64-bit size follows) or at least the 8 bytes of its own header.
bool IsQuickTime(std::string_view head) {
  if (head.size() < 8) return false;
  constexpr std::array kFirstAtoms{"ftyp"sv, "moov"sv, "mdat"sv, "free"sv, "skip"sv, "wide"sv, "pnot"sv};
  const std::string_view type = head.substr(4, 4);
  bool known = false;
  for (const std::string_view atom : kFirstAtoms) known = known || type == atom;
  if (!known) return false;
  const std::uint32_t size = BigEndian32(head, 0);
  return size == 0 || size == 1 || size >= 8;
}

// An MPEG transport stream: packets of 188 bytes (192 with a time code before each), each beginning
// with the sync byte 0x47; three in a row are what the player's probe wants too.
bool IsTransportStream(std::string_view head) {
  for (const std::size_t packet : {std::size_t{188}, std::size_t{192}}) {
    const std::size_t first = packet == 188 ? 0 : 4;
    if (head.size() < first + 2 * packet + 1) continue;
    if (Byte(head, first) == 0x47 && Byte(head, first + packet) == 0x47 &&
        Byte(head, first + 2 * packet) == 0x47)
      return true;
  }
  return false;
}

bool IsVideo(std::string_view head) {
  if (StartsWith(head, "RIFF"sv) && StartsWith(head, "AVI "sv, 8)) return true;
  if (StartsWith(head, "\x1A\x45\xDF\xA3"sv)) return true;  // EBML: Matroska and WebM
  // ASF (WMV): the header object's GUID.
  if (StartsWith(head, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv)) return true;
  if (StartsWith(head, "OggS\0"sv)) return true;
  if (StartsWith(head, "\x00\x00\x01\xBA"sv)) return true;  // an MPEG program stream's pack header
  return IsQuickTime(head) || IsTransportStream(head);
}

bool IsPicture(std::string_view head) {
  if (StartsWith(head, "\x89PNG\r\n\x1A\n"sv)) return true;
  if (StartsWith(head, "\xFF\xD8\xFF"sv)) return true;  // JPEG's start of image and first marker
  if (StartsWith(head, "GIF87a"sv) || StartsWith(head, "GIF89a"sv)) return true;
  // A bitmap: "BM" and then, after the file header, the size of one of the info headers there are.
  if (StartsWith(head, "BM"sv) && head.size() >= 18) {
    const std::uint32_t info =
        static_cast<std::uint32_t>(Byte(head, 14)) | static_cast<std::uint32_t>(Byte(head, 15)) << 8 |
        static_cast<std::uint32_t>(Byte(head, 16)) << 16 | static_cast<std::uint32_t>(Byte(head, 17)) << 24;
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
  }
  // An icon: reserved 0, type 1, and at least one image.
  if (StartsWith(head, "\x00\x00\x01\x00"sv) && head.size() >= 6)
    return Byte(head, 4) != 0 || Byte(head, 5) != 0;
  return false;
}

}  // namespace

MediaKind MediaKindOfHead(std::string_view head) {
  head = head.substr(0, kMediaHeadBytes);
  if (IsVideo(head)) return MediaKind::Video;
  if (IsPicture(head)) return MediaKind::Picture;
  return MediaKind::Other;
}

MediaKind SniffMediaKind(const std::filesystem::path& path) {
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.refused != Refusal::None) return MediaKind::Other;
  std::string head;
  SystemError error = 0;
  if (!ReadUpTo(opened.file.get(), head, kMediaHeadBytes, error)) return MediaKind::Other;
  return MediaKindOfHead(head);
}

const char* MediaKindName(MediaKind kind) {
  switch (kind) {
    case MediaKind::Video:
      return "video";
    case MediaKind::Picture:
      return "picture";
    case MediaKind::Other:
      break;
  }
  return "other";
}

}  // namespace brisolet::files

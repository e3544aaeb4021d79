#include "platform/controls/Picture.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/files/RegularFile.h"
#include "platform/files/SystemPath.h"

namespace brisolet::platform {

namespace {

struct Format {
  std::string_view extension;  // lower case, without the dot
  const char* qtFormat;
  const char* invalidMessage;
};

constexpr std::array kFormats{
    Format{"bmp", "bmp", "Bitmap image is not valid"}, Format{"dib", "bmp", "Bitmap image is not valid"},
    Format{"ico", "ico", "Icon image is not valid"},   Format{"png", "png", "PNG image is not valid"},
    Format{"jpg", "jpeg", "JPEG image is not valid"},  Format{"jpeg", "jpeg", "JPEG image is not valid"},
    Format{"gif", "gif", "GIF image is not valid"},
};

std::uint32_t U16(const QByteArray& bytes, int at) {
  return static_cast<std::uint8_t>(bytes[at]) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}
std::uint32_t U32(const QByteArray& bytes, int at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

// Qt's bitmap reader stops at the end of a truncated file and hands back the picture with its
// missing rows left as whatever memory held. A bitmap whose uncompressed pixels do not fit in the
// file is damaged, and is refused here. Anything this cannot judge is left to Qt's own checks.
bool UncompressedBitmapFits(const QByteArray& head, qint64 fileSize) {
  if (head.size() < 26) return true;
  const std::uint32_t dataOffset = U32(head, 10);
  const std::uint32_t headerSize = U32(head, 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes, never compressed
    width = U16(head, 18);
    height = U16(head, 20);
    bits = U16(head, 24);
  } else {
    if (head.size() < 34) return true;
    width = static_cast<std::int32_t>(U32(head, 18));
    height = static_cast<std::int32_t>(U32(head, 22));
    bits = U16(head, 28);
    compression = U32(head, 30);
  }
  constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) return true;
  if (width <= 0 || height == 0 || bits == 0) return true;
  const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
  const std::int64_t rows = height < 0 ? -height : height;
  // The pixels start at the offset the file header gives, and never before the end of the info
  // header.
  const std::int64_t start = std::max<std::int64_t>(dataOffset, 14 + static_cast<std::int64_t>(headerSize));
  return start + rowBytes * rows <= fileSize;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string PictureExtension(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
#ifdef Q_OS_WIN
  // A backslash separates folders on Windows as a slash does.
  const std::size_t slash = fileName.find_last_of("/\\");
#else
  const std::size_t slash = fileName.find_last_of('/');
#endif
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot);
}

QImage LoadPicture(const std::string& fileName) {
  // An empty name is no file with a strange extension but a design whose picture was never chosen.
  if (fileName.empty()) throw TPictureError("No picture is chosen");
  const std::string extension = PictureExtension(fileName);
  const std::string bare = extension.empty() ? std::string() : extension.substr(1);
  const std::string key = Lower(bare);
  const Format* format = nullptr;
  for (const Format& candidate : kFormats)
    if (candidate.extension == key) format = &candidate;
  if (!format) throw TPictureError("Unknown picture file extension (." + bare + ")");

  // The name is the system's own bytes, as the store and the design file keep it: it reaches the
  // system unconverted (a Latin-1 name is not UTF-8 and would not survive a QString), and only a
  // regular file is opened, never in a way that could block (a named pipe would wait for a writer
  // for ever). Qt reads from the descriptor opened here.
  const auto cannotOpen = [&] {
    return TPictureError("Cannot open file " + files::NameForMessage(fileName));
  };
  if (files::FileNameTooLong(fileName)) throw cannotOpen();
  const std::filesystem::path path = files::PathFromName(fileName);
  files::OpenedFile opened = files::OpenRegularFile(path);
  if (opened.refused != files::Refusal::None) throw cannotOpen();
  QFile file;
#ifdef Q_OS_WIN
  // Qt opens the file again by its name, which was found to be a regular file.
  opened.file.Close();
  file.setFileName(QString::fromUtf8(fileName));
  if (!file.open(QIODevice::ReadOnly)) throw cannotOpen();
#else
  if (!file.open(opened.file.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) throw cannotOpen();
  opened.file.release();  // the QFile closes it now
#endif

  // The extension alone decides the format, as the class library's pictures do: a PNG named .bmp is
  // no valid bitmap.
  if (format->qtFormat == std::string_view("bmp") && !UncompressedBitmapFits(file.peek(64), file.size()))
    throw TPictureError(format->invalidMessage);
  QImageReader reader(&file, format->qtFormat);
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.isNull()) throw TPictureError(format->invalidMessage);
  return image;
}

std::vector<std::string> PictureExtensions() {
  std::vector<std::string> extensions;
  for (const Format& format : kFormats) extensions.emplace_back(format.extension);
  return extensions;
}

}  // namespace brisolet::platform

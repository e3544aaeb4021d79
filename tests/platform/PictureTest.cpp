// Picture loading by extension: which names load, the class library's messages for the others, and
// damaged bitmaps, which must fail cleanly (no crash, no hang, no picture made of stray memory).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "platform/controls/Picture.h"

namespace brisolet::platform {
namespace {

// Writes `bytes` to `name` in `dir`; returns the path as UTF-8.
std::string WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  // EXPECT is used because ASSERT returns void, which does not compile in a function that returns
  // a string; a failed write is recorded and the path still comes back. WriteOnly empties an
  // existing file of that name first, so a test can write the same name again. The QFile
  // destructor flushes and closes the file before the caller gets to use the path.
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(bytes), bytes.size());
  return path.toStdString();
}

// A 40 x 30 picture: red left half, blue right half, one green pixel at (0, 0), greys in the bottom row.
QImage Sample(QImage::Format format = QImage::Format_RGB32) {
  // Drawn in RGB32 and converted at the end, because setPixelColor does not work on pictures with
  // a palette.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  for (int y = 0; y < 30; ++y)
    for (int x = 20; x < 40; ++x) image.setPixelColor(x, y, QColor(0, 0, 255));
  // One odd pixel in the top left corner shows up a picture loaded upside down or mirrored. With
  // the 19 greys below (10 to 190), red, blue and green there are 22 colours: more than the 16
  // that 4 bits can number, and well within the 256 of Indexed8.
  image.setPixelColor(0, 0, QColor(0, 255, 0));
  // Enough colours in the bottom row that a palette picture needs 8 bits a pixel, not 4.
  for (int x = 1; x < 20; ++x) image.setPixelColor(x, 29, QColor(x * 10, x * 10, x * 10));
  return image.convertToFormat(format);
}

// The buffer has no file name from which Qt could tell the format, so the caller must name it. The
// buffer writes straight into `bytes`.
QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// Turns the outcome of a load into one string, so that a test compares a whole message in one line
// and a load that wrongly succeeds shows as "(loaded)" in the failure. An exception not derived
// from std::runtime_error passes through and fails the test.
std::string LoadError(const std::string& file) {
  try {
    LoadPicture(file);
  } catch (const std::runtime_error& error) {  // the framework's guard catches this base
    return error.what();
  }
  return "(loaded)";
}

// Google Test makes a new fixture for each test, so each gets an empty folder of its own, removed
// afterwards, and file names cannot clash between tests.
class PictureTest : public testing::Test {
 protected:
  QTemporaryDir dir_;
};

// `name` becomes the end of the test's name, so it must be unique in its table and hold nothing
// but letters, digits and underscores. `file` goes to LoadPicture unchanged.
struct NameCase {
  const char* name;
  const char* file;  // relative to the test folder, or absolute when it starts with "/"
  const char* message;
};
// Google Test finds this through the parameter's namespace. Without it a failure would show the
// struct as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class PictureNameTest : public PictureTest, public testing::WithParamInterface<NameCase> {};

// No file is made for these cases. A known extension gets as far as the open message, while an
// unknown one is refused even in a folder that does not exist, which shows that the extension is
// looked at first.
TEST_P(PictureNameTest, UnknownExtensionsAreToldFromTheNameAlone) {
  const NameCase& c = GetParam();
  EXPECT_EQ(LoadError(c.file), c.message);
}

// The extension runs from the last dot of the last path component: "/tmp/picture.bmp.txt" gives
// ".txt", and the dot in "/tmp/v1.5/picture" does not count, so the message shows a bare ".". Case
// does not matter for recognising a format (PICTURE.BMP gets as far as opening), but messages keep
// it as written.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureNameTest,
    testing::Values(
        NameCase{"EmptyName", "", "No picture is chosen"},
        NameCase{"NoDot", "/tmp/picture", "Unknown picture file extension (.)"},
        NameCase{"EndsInADot", "/tmp/picture.", "Unknown picture file extension (.)"},
        NameCase{"DotOnlyInAFolder", "/tmp/v1.5/picture", "Unknown picture file extension (.)"},
        NameCase{"Metafile", "/tmp/picture.wmf", "Unknown picture file extension (.wmf)"},
        NameCase{"CaseIsKept", "/tmp/picture.BmPx", "Unknown picture file extension (.BmPx)"},
        NameCase{"LastDotCounts", "/tmp/picture.bmp.txt", "Unknown picture file extension (.txt)"},
        NameCase{"MissingButUnknown", "/nowhere/picture.xyz", "Unknown picture file extension (.xyz)"},
        NameCase{"Missing", "/nowhere/picture.bmp", "Cannot open file /nowhere/picture.bmp"},
        NameCase{"MissingUpperCase", "/nowhere/PICTURE.BMP", "Cannot open file /nowhere/PICTURE.BMP"},
        NameCase{"MissingPng", "/nowhere/picture.png", "Cannot open file /nowhere/picture.png"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The folder's name ends in .bmp to get past the extension check. Linux lets a folder be opened
// for reading and fails at the first read, so a successful open call is no proof of a file.
TEST_F(PictureTest, AFolderCannotBeOpened) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("album.bmp")));
  const std::string path = dir_.filePath(QStringLiteral("album.bmp")).toStdString();
  EXPECT_EQ(LoadError(path), "Cannot open file " + path);
}

TEST_F(PictureTest, AnUnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file, so no file is unreadable here";
  const std::string path = WriteFile(dir_, QStringLiteral("locked.bmp"), Encode(Sample(), "BMP"));
  // An empty permission set clears every mode bit, so even the owner cannot read the file. The
  // temporary folder can still delete it, since deleting needs rights on the folder and not on the
  // file.
  ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), QFileDevice::Permissions()));
  EXPECT_EQ(LoadError(path), "Cannot open file " + path);
}

#ifndef Q_OS_WIN
// What is no regular file is no picture: refused with the open message, and never opened in a way
// that could block (a named pipe with no writer would hold the saver's GUI thread for ever).
TEST_F(PictureTest, ANamedPipeIsRefusedWithoutBlocking) {
  const std::string path = dir_.filePath(QStringLiteral("pipe.bmp")).toStdString();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(LoadError(path), "Cannot open file " + path);
  // The same pipe behind a symbolic link: the file type must be taken from the link's target,
  // while the message names the link as the caller gave it.
  const std::string link = dir_.filePath(QStringLiteral("link.bmp")).toStdString();
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(LoadError(link), "Cannot open file " + link);
}

// /dev/zero opens without trouble and gives bytes without end, so it must be refused by its type,
// before a read to the end. A link supplies the .bmp name without the rights needed to make a
// device node.
TEST_F(PictureTest, ADeviceIsRefused) {
  const std::string link = dir_.filePath(QStringLiteral("zero.bmp")).toStdString();
  ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
  EXPECT_EQ(LoadError(link), "Cannot open file " + link);
}

// Linux names are bytes: one that is not UTF-8 (Latin-1 "pic\xe9.bmp") opens as it is.
TEST_F(PictureTest, ANameThatIsNotUtf8LoadsAsItsBytes) {
  // The hex escape ends at the dot, which is no hex digit. The file is written with fopen because
  // WriteFile takes its name as a QString, and a lone 0xE9 byte would not survive that conversion.
  const std::string path = dir_.path().toStdString() + "/pic\xe9.bmp";
  const QByteArray bytes = Encode(Sample(), "BMP");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f),
            static_cast<std::size_t>(bytes.size()));
  std::fclose(f);
  const QImage image = LoadPicture(path);
  EXPECT_EQ(image.size(), QSize(40, 30));
  EXPECT_EQ(LoadError(dir_.path().toStdString() + "/missing\xe9.bmp"),
            "Cannot open file " + dir_.path().toStdString() + "/missing\xe9.bmp")
      << "the message keeps the name's own bytes";
}
#endif

// A name of megabytes is refused before it reaches the system, and the message shows it shortened.
TEST_F(PictureTest, ANameTooLongForTheSystemIsRefusedAndShownShort) {
  // The name has 5 + 4194304 + 4 = 4194313 bytes. The message keeps the first 126 and the last 127
  // with three dots between, 256 in all, so both the folder and the extension stay readable.
  const std::string name = "/tmp/" + std::string(4 * 1024 * 1024, 'n') + ".bmp";
  const std::string message = LoadError(name);
  EXPECT_EQ(message, "Cannot open file " + name.substr(0, 126) + "..." + name.substr(name.size() - 127));
}

// `format` is the pixel layout handed to the encoder and `qtFormat` the encoder itself.
// LoadPicture sees neither: it has just the extension of `fileName` and the bytes.
struct LoadCase {
  const char* name;
  const char* fileName;
  QImage::Format format;
  const char* qtFormat;
  bool exactColours;  // false for JPEG, whose colours shift a little
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PictureLoadTest : public PictureTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(PictureLoadTest, LoadsAtItsOwnSizeWithItsPixels) {
  const LoadCase& c = GetParam();
  const std::string path =
      WriteFile(dir_, QString::fromUtf8(c.fileName), Encode(Sample(c.format), c.qtFormat));
  const QImage image = LoadPicture(path);
  ASSERT_EQ(image.size(), QSize(40, 30));
  // Compares channel by channel, with a tolerance of 0 for lossless formats and 40 for JPEG. The
  // first two points lie about ten pixels from the colour border at x = 20, where JPEG would blend
  // red and blue; (39, 29) is the last pixel of the last row, so a picture cut short at the end
  // shows.
  const auto near = [&](QPoint p, QColor want) {
    const QColor got = image.pixelColor(p);
    const int tolerance = c.exactColours ? 0 : 40;
    return std::abs(got.red() - want.red()) <= tolerance &&
           std::abs(got.green() - want.green()) <= tolerance &&
           std::abs(got.blue() - want.blue()) <= tolerance;
  };
  EXPECT_TRUE(near({10, 15}, QColor(255, 0, 0)));
  EXPECT_TRUE(near({30, 15}, QColor(0, 0, 255)));
  EXPECT_TRUE(near({39, 29}, QColor(0, 0, 255)));
  // JPEG smears a single pixel into its neighbours, so the green corner can be checked in exact
  // formats alone.
  if (c.exactColours) {
    EXPECT_TRUE(near({0, 0}, QColor(0, 255, 0))) << "rows are not upside down";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureLoadTest,
    testing::Values(LoadCase{"Bitmap24", "a.bmp", QImage::Format_RGB32, "BMP", true},
                    LoadCase{"BitmapUpperCaseName", "B.BMP", QImage::Format_RGB32, "BMP", true},
                    LoadCase{"BitmapMixedCaseName", "c.Bmp", QImage::Format_RGB32, "BMP", true},
                    LoadCase{"Bitmap8Palette", "d.bmp", QImage::Format_Indexed8, "BMP", true},
                    LoadCase{"BitmapDib", "e.dib", QImage::Format_RGB32, "BMP", true},
                    LoadCase{"Png", "f.png", QImage::Format_RGB32, "PNG", true},
                    LoadCase{"Jpeg", "g.jpg", QImage::Format_RGB32, "JPEG", false},
                    LoadCase{"JpegLongName", "h.JPEG", QImage::Format_RGB32, "JPEG", false}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(PictureTest, ABitmapWrittenTopDownLoads) {
  QByteArray bytes = Encode(Sample(), "BMP");
  // Negative height: the rows are stored from the top. Turning the rows over by hand keeps the
  // pixels where they were.
  const qint32 height = -30;
  // The height is the 4-byte field at offset 22. It is patched before the headers are copied into
  // `flipped`, so the copy carries the negative value.
  std::memcpy(bytes.data() + 22, &height, 4);
  const int offset = 54, row = 40 * 3;
  // A row is 120 bytes, already a multiple of 4, so there is no padding to skip. The encoder
  // stores the bottom row first: the last stored row, at 54 + 29 * 120 = 3534, is the top of the
  // picture and is now copied first.
  QByteArray flipped = bytes.left(offset);
  for (int y = 29; y >= 0; --y) flipped += bytes.mid(offset + y * row, row);
  const QImage image = LoadPicture(WriteFile(dir_, QStringLiteral("top.bmp"), flipped));
  ASSERT_EQ(image.size(), QSize(40, 30));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
}

// The content is valid in the first two cases, so a loader that went by the leading bytes would
// accept them. The message names the format the extension promised, not the one found inside.
TEST_F(PictureTest, TheExtensionDecidesTheFormat) {
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("png-inside.bmp"), Encode(Sample(), "PNG"))),
            "Bitmap image is not valid");
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("bmp-inside.png"), Encode(Sample(), "BMP"))),
            "PNG image is not valid");
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("text.jpg"), "not a picture")),
            "JPEG image is not valid");
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("text.gif"), "not a picture")),
            "GIF image is not valid");
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("text.ico"), "not a picture")),
            "Icon image is not valid");
}

// Damaged versions of a valid 24-bit 40 x 30 bitmap (3654 bytes: 14 file header, 40 info header,
// 30 rows of 120 bytes).
struct DamageCase {
  const char* name;
  // Changes the bytes in place. std::function holds both the plain lambdas and the capturing ones
  // that Truncate returns.
  std::function<void(QByteArray&)> damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// memcpy allows unaligned offsets such as 18 and 22, and writes in the machine's byte order, which
// matches the bitmap's little-endian fields on a little-endian machine. Nothing checks `at`, so a
// field must be patched while the array still reaches past it.
void Put32(QByteArray& bytes, int at, quint32 value) { std::memcpy(bytes.data() + at, &value, 4); }
void Put16(QByteArray& bytes, int at, quint16 value) { std::memcpy(bytes.data() + at, &value, 2); }
// A negative size counts from the end: -1 on 3654 bytes leaves 3653. `size` is captured by value
// because the returned function outlives this call.
std::function<void(QByteArray&)> Truncate(int size) {
  return [size](QByteArray& b) { b.truncate(size < 0 ? b.size() + size : size); };
}

class PictureDamageTest : public PictureTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(PictureDamageTest, ADamagedBitmapIsNotValid) {
  QByteArray bytes = Encode(Sample(), "BMP");
  // The offsets and sizes in the table hold for this layout alone, so another encoder output stops
  // the test here instead of damaging the wrong field.
  ASSERT_EQ(bytes.size(), 3654);
  GetParam().damage(bytes);
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("damaged.bmp"), bytes)), "Bitmap image is not valid");
}

// Some values are plausible by themselves and wrong just for this file. A height of 31 needs 54 +
// 31 * 120 = 3774 bytes, and 32 bits a pixel need 54 + 30 * 160 = 4854, both beyond 3654. The huge
// width and height would overflow 32-bit size arithmetic, which must not end in a small, wrong
// buffer. Compression 1 is run-length coding for 8-bit pixels, so it contradicts the 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Damage, PictureDamageTest,
    testing::Values(DamageCase{"Empty", Truncate(0)}, DamageCase{"TwoBytes", Truncate(2)},
                    DamageCase{"FileHeaderOnly", Truncate(14)}, DamageCase{"HalfAnInfoHeader", Truncate(30)},
                    DamageCase{"HeadersOnly", Truncate(54)}, DamageCase{"OneRowOfPixels", Truncate(54 + 120)},
                    DamageCase{"HalfThePixels", Truncate(1827)}, DamageCase{"LastByteMissing", Truncate(-1)},
                    DamageCase{"WrongMagic", [](QByteArray& b) { b[0] = 'X'; }},
                    DamageCase{"WidthZero", [](QByteArray& b) { Put32(b, 18, 0); }},
                    DamageCase{"WidthNegative", [](QByteArray& b) { Put32(b, 18, quint32(-40)); }},
                    DamageCase{"WidthHuge", [](QByteArray& b) { Put32(b, 18, 0x7fffffff); }},
                    DamageCase{"WidthLargerThanTheFile", [](QByteArray& b) { Put32(b, 18, 100000); }},
                    DamageCase{"HeightZero", [](QByteArray& b) { Put32(b, 22, 0); }},
                    DamageCase{"HeightHuge", [](QByteArray& b) { Put32(b, 22, 0x7fffffff); }},
                    DamageCase{"HeightLargerThanTheFile", [](QByteArray& b) { Put32(b, 22, 31); }},
                    DamageCase{"BitCountZero", [](QByteArray& b) { Put16(b, 28, 0); }},
                    DamageCase{"BitCountSeven", [](QByteArray& b) { Put16(b, 28, 7); }},
                    DamageCase{"BitCount33", [](QByteArray& b) { Put16(b, 28, 33); }},
                    DamageCase{"BitCountLargerThanTheFile", [](QByteArray& b) { Put16(b, 28, 32); }},
                    DamageCase{"UnknownCompression", [](QByteArray& b) { Put32(b, 30, 99); }},
                    DamageCase{"RunLengthOn24Bits", [](QByteArray& b) { Put32(b, 30, 1); }},
                    DamageCase{"PixelsBeyondTheEnd", [](QByteArray& b) { Put32(b, 10, 0xffffff); }},
                    DamageCase{"InfoHeaderSizeZero", [](QByteArray& b) { Put32(b, 14, 0); }},
                    DamageCase{"InfoHeaderSizeHuge", [](QByteArray& b) { Put32(b, 14, 1000); }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Palette rows here are 40 bytes, one a pixel, so cutting 10 bytes leaves the last stored row
// incomplete.
TEST_F(PictureTest, ATruncatedPaletteBitmapIsNotValid) {
  QByteArray bytes = Encode(Sample(QImage::Format_Indexed8), "BMP");
  bytes.chop(10);
  EXPECT_EQ(LoadError(WriteFile(dir_, QStringLiteral("palette.bmp"), bytes)), "Bitmap image is not valid");
}

TEST_F(PictureTest, FlippedBitsNeverCrashOrHang) {
  // Whatever the flipped bits hit, the load either gives a picture or says the bitmap is not valid.
  const QByteArray good = Encode(Sample(), "BMP");
  const QByteArray palette = Encode(Sample(QImage::Format_Indexed8), "BMP");
  // The fixed seed gives the same flips on each run, so the round number in a failure is enough to
  // repeat it.
  QRandomGenerator random(20240617);
  int loaded = 0, refused = 0;
  for (int round = 0; round < 600; ++round) {
    // Odd rounds damage the 24-bit bitmap, even rounds the palette one. The copy detaches at the
    // first write, so the originals stay intact.
    QByteArray bytes = round % 2 ? good : palette;
    const int flips = 1 + random.bounded(8);
    // Most flips land in the headers and the palette, where they matter.
    const int span =
        round % 3 == 0 ? int(bytes.size()) : std::min(int(bytes.size()), 64 + (round % 2 ? 0 : 64));
    for (int f = 0; f < flips; ++f) {
      const int at = random.bounded(span);
      // The same bit may be picked twice and so restored; a round can end with an undamaged file,
      // which must then load.
      bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    }
    const std::string path = WriteFile(dir_, QStringLiteral("flip.bmp"), bytes);
    try {
      const QImage image = LoadPicture(path);
      EXPECT_FALSE(image.isNull());
      ++loaded;
    } catch (const TPictureError& error) {
      // An exception of another type is not caught and fails the test. ASSERT stops at the first
      // wrong message, whose round is printed.
      ASSERT_STREQ(error.what(), "Bitmap image is not valid") << "round " << round;
      ++refused;
    }
  }
  // Both outcomes must occur, or the rounds would have tested just one path: flips in pixels
  // should load, flips in key header fields should be refused.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace brisolet::platform

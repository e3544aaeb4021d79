// Damaged AVIs of each codec through the real back end: cut short, bits flipped, a header that
// claims 16384 x 16384 frames or 10^9 of them, an index that points past the end or at frames of no
// size. Each either fails Open with a message that names the file, or plays what can be decoded and
// ends its playbacks; none crashes or hangs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "MediaPlayerTestSupport.h"
#include "platform/media/MediaPlayer.h"

namespace brisolet::platform {
namespace {

using test::Names;
using test::WaitUntil;

// The tests here make a sound AVI, change bytes in its headers, index or frames, and hand the
// result to a real player. The large parameterised test accepts two outcomes: a refusal whose
// message names the file, or three playbacks that each end successfully. The tests after it are
// stricter and compare whole messages for files that must be refused. The changes find their place
// by searching for the four-letter chunk codes and adding fixed offsets, so they depend on the AVI
// layout of the generated file.
constexpr QSize kVideoSize(160, 120);

// The colours of a video long enough that a cut leaves whole frames before it.
std::vector<QColor> ManyColours() {
  // Twelve frames, going three times through the first four colours; at the 25 frames a second
  // used below, one playback lasts 0.48 seconds.
  std::vector<QColor> colours;
  for (int i = 0; i < 12; ++i) colours.push_back(test::FrameColours()[std::size_t(i % 4)]);
  return colours;
}

// AVI numbers are little-endian whatever the machine. A write that would not fit wholly inside the
// file is skipped, so a change can never make the array longer.
void Put32(QByteArray& bytes, qsizetype at, quint32 value) {
  if (at < 0 || at + 4 > bytes.size()) return;
  qToLittleEndian(value, bytes.data() + at);
}
// Gives 0 when the four bytes are not all there; an index whose size cannot be read is therefore
// treated as having no entries.
quint32 Get32(const QByteArray& bytes, qsizetype at) {
  return at >= 0 && at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0;
}

// Each entry of the index (idx1): 16 bytes, the chunk's offset at 8 and its size at 12.
void ForEachIndexEntry(QByteArray& bytes, const std::function<void(qsizetype entry)>& change) {
  // The index follows the frame data, so searching from the end avoids stopping at the same four
  // bytes inside a frame.
  const qsizetype idx1 = bytes.lastIndexOf("idx1");
  if (idx1 < 0) return;
  const qsizetype size = Get32(bytes, idx1 + 4);
  // Entries begin after the chunk's code and size, 8 bytes in. The loop keeps to both the declared
  // size and the real end of the file, and leaves out an incomplete last entry.
  for (qsizetype at = idx1 + 8; at + 16 <= std::min(bytes.size(), idx1 + 8 + size); at += 16) change(at);
}

struct Damage {
  const char* name;
  void (*apply)(QByteArray& bytes);
};

// The order matters: a test further down picks HeaderClaimsHugeFrames as element 4, so new entries
// belong after it or that index must change too.
const Damage kDamages[] = {
    {"CutInHalf", [](QByteArray& b) { b.truncate(b.size() / 2); }},
    {"CutInsideTheFirstFrame", [](QByteArray& b) { b.truncate(b.indexOf("movi") + 40); }},
    {"CutInsideTheHeader", [](QByteArray& b) { b.truncate(b.indexOf("strf") + 10); }},
    {"BitsFlipped",
     [](QByteArray& b) {
       // The fixed seed gives the same flips for the same file on every run, so a failure can be
       // repeated.
       QRandomGenerator random(7);
       // One flip for every 150 bytes, spread over headers and frames alike: a file of 15000 bytes
       // gets 100. The same byte may be hit more than once.
       for (int i = 0; i < b.size() / 150; ++i) {
         const qsizetype at = qsizetype(random.bounded(quint32(b.size())));
         b[at] = char(b[at] ^ (1 << random.bounded(8)));
       }
     }},
    {"HeaderClaimsHugeFrames",
     [](QByteArray& b) {
       // The size stands in two places, the main header and the stream's format, and both are
       // changed so that they agree. Offsets count from the chunk's code: 8 bytes of code and
       // size, then the field, so the main header's width at 32 is found at 40.
       const qsizetype avih = b.indexOf("avih"), strf = b.indexOf("strf");
       Put32(b, avih + 40, 16384);
       Put32(b, avih + 44, 16384);
       Put32(b, strf + 12, 16384);
       Put32(b, strf + 16, 16384);
     }},
    {"HeaderClaimsABillionFrames",
     [](QByteArray& b) {
       // Frame counts are also held twice, in the main header (16 + 8 = 24) and in the stream's
       // header (32 + 8 = 40).
       Put32(b, b.indexOf("avih") + 24, 1000000000);
       Put32(b, b.indexOf("strh") + 40, 1000000000);
     }},
    {"IndexPastTheEnd",
     [](QByteArray& b) {
       // Adds 1 GiB to each chunk's offset, far beyond the end of these small files; the sizes
       // stay as they were.
       ForEachIndexEntry(b, [&](qsizetype e) { Put32(b, e + 8, Get32(b, e + 8) + 0x40000000u); });
     }},
    {"IndexOfFramesOfNoSize",
     [](QByteArray& b) { ForEachIndexEntry(b, [&](qsizetype e) { Put32(b, e + 12, 0); }); }},
};

struct DamageCase {
  std::string name;
  QString codec;
  // Points into the static table above, so it stays valid for the whole run.
  const Damage* damage;
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct; it makes failures print the case's name.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Three codecs times eight damages make 24 cases, with names such as "mjpeg_CutInHalf".
std::vector<DamageCase> AllCases() {
  std::vector<DamageCase> cases;
  for (const char* codec : {"rawvideo", "msvideo1", "mjpeg"})
    for (const Damage& damage : kDamages)
      cases.push_back({std::string(codec) + "_" + damage.name, QString::fromLatin1(codec), &damage});
  return cases;
}

class MediaDamagedTest : public testing::TestWithParam<DamageCase> {};

TEST_P(MediaDamagedTest, OpenFailsClearlyOrWhatDecodesPlaysToItsEnd) {
  const DamageCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good =
      test::MakeVideo(dir.path(), QStringLiteral("good.avi"), c.codec, kVideoSize, 25, ManyColours());
  ASSERT_FALSE(good.isEmpty());
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  c.damage->apply(bytes);
  const QString damaged = QDir(dir.path()).filePath(QStringLiteral("damaged.avi"));
  QFile out(damaged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(bytes), bytes.size());
  // Flushes what QFile still buffers, so that the player reads the complete damaged file.
  out.close();

  test::DisplayWindow window;
  TMediaPlayer player;
  std::vector<TMPNotifyValues> notes;
  player.OnNotify = [&] {
    notes.push_back(player.NotifyValue());
    // The first and second notifications start another playback and the third does not, so with
    // the call to Play below there are exactly three.
    if (notes.size() < 3) player.Play();
  };
  player.SetFileName(damaged.toStdString());
  try {
    player.Open();
  } catch (const TMediaPlayerError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(damaged.toStdString()), std::string::npos) << message;
    EXPECT_FALSE(message.ends_with('.')) << message;
    // An ending of "()" would mean that the reason in the brackets came out empty.
    EXPECT_FALSE(message.ends_with("()")) << "never an empty reason: " << message;
    EXPECT_FALSE(player.IsOpen());
    // A clear refusal is a valid outcome for any damage, so the test ends here without playing.
    return;
  }
  player.SetDisplay(&window);
  player.SetDisplayRect(QRect(0, 0, 240, 180));
  player.Play();
  // Three playbacks of what could be decoded: the loop goes on over the damage.
  EXPECT_TRUE(WaitUntil([&] { return notes.size() >= 3; }, 20000)) << Names(notes);
  // Damage met on the way must not turn the end of a playback into a failure: each one has to
  // report success.
  EXPECT_EQ(Names(notes), "Successful,Successful,Successful");
  player.Close();
}

INSTANTIATE_TEST_SUITE_P(Damages, MediaDamagedTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(MediaDamagedFrameSizeTest, AnUncompressedVideoClaimingHugeFramesFailsOpenNamingTheLimit) {
  QTemporaryDir dir;
  const QString good =
      test::MakeVideo(dir.path(), QStringLiteral("good.avi"), QStringLiteral("rawvideo"), kVideoSize, 25);
  ASSERT_FALSE(good.isEmpty());
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  // Element 4 is HeaderClaimsHugeFrames.
  kDamages[4].apply(bytes);
  const QString damaged = QDir(dir.path()).filePath(QStringLiteral("huge.avi"));
  QFile out(damaged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  TMediaPlayer player;
  player.SetFileName(damaged.toStdString());
  try {
    player.Open();
    // FAIL returns from the test at once, so an Open that wrongly succeeds never gets past this
    // line.
    FAIL() << "a frame of 16384 x 16384 must not open";
  } catch (const TMediaPlayerError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The video file " + damaged.toStdString() +
                  " has frames of 16384 x 16384 pixels, larger than the 8192 x 8192 "
                  "this player shows");
  }
}

// Files that are no video of ours, or whose decoder refuses them, through the real back end: the
// player's whole message.
struct RefusalCase {
  const char* name;
  // Writes the file into `dir` and returns its name.
  QString (*make)(const QString& dir);
  const char* before;  // the message: before + the file's name + after
  const char* after;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class MediaRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(MediaRefusalTest, OpenSaysWhy) {
  const RefusalCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = c.make(dir.path());
  ASSERT_FALSE(file.isEmpty());
  TMediaPlayer player;
  player.SetFileName(file.toStdString());
  try {
    player.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    EXPECT_EQ(std::string(error.what()), c.before + file.toStdString() + c.after);
  }
  // A refused file must leave the player closed, not half open.
  EXPECT_FALSE(player.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MediaRefusalTest,
    testing::Values(
        RefusalCase{"PlaylistNamingItself",
                    [](const QString& dir) {
                      const QString file = QDir(dir).filePath(QStringLiteral("movie.avi"));
                      QFile out(file);
                      // An empty name tells the test that the file could not be made, and its
                      // assertion stops there before a player is involved.
                      if (!out.open(QIODevice::WriteOnly)) return QString();
                      // The entry is the playlist's own file name, so following it would lead back
                      // to the same file. The .avi extension does not hide the format: the
                      // expected message names the streaming format found in the content.
                      out.write("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmovie.avi\n");
                      return file;
                    },
                    "The file ",
                    " is not a playable video (its format, Apple HTTP Live Streaming, is not one this player "
                    "opens)"},
        RefusalCase{"MsVideo1Claiming1x1",
                    [](const QString& dir) {
                      const QString good = test::MakeVideo(dir, QStringLiteral("good.avi"),
                                                           QStringLiteral("msvideo1"), kVideoSize, 25);
                      QFile in(good);
                      if (good.isEmpty() || !in.open(QIODevice::ReadOnly)) return QString();
                      QByteArray bytes = in.readAll();
                      // The same four size fields as in HeaderClaimsHugeFrames, here set to 1. MS
                      // Video 1 codes blocks of 4 x 4 pixels, so such a frame cannot hold even
                      // one.
                      const qsizetype avih = bytes.indexOf("avih"), strf = bytes.indexOf("strf");
                      for (const qsizetype at : {avih + 40, avih + 44, strf + 12, strf + 16})
                        Put32(bytes, at, 1);
                      const QString file = QDir(dir).filePath(QStringLiteral("tiny.avi"));
                      QFile out(file);
                      if (!out.open(QIODevice::WriteOnly)) return QString();
                      // There is no explicit close: `out` is destroyed when the lambda returns,
                      // which writes the data out before the test opens the file.
                      out.write(bytes);
                      return file;
                    },
                    "The video file ", " uses the MSVIDEO1 codec, whose decoder refused this file's data"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform

// The saver window follows whether anybody can see it (its DisplayState, driven here as the system's
// sources would): not shown, its player is suspended and both its timers are held, whatever the
// design; shown again, they go on. On Qt's offscreen platform, with a fake back end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <string>

#include "platform/os/DisplayState.h"
#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet {
namespace {

using platform::DisplayState;
using saver_test::SaverWorld;

// Flags are set before show, because Qt hides a window whose flags change.
void Present(TSaverForm& form) {
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(0, 0, 800, 600);
  form.show();
  SaverWorld::Settle();
}

// One row of the suite; effect 0 is a standing picture, 1 a floating one.
struct Case {
  const char* name;
  bool video;
  int effect;
  DisplayState::Reason reason;
};

// The rows pair video and image with both effects, and use a different reason in each.
const Case kCases[] = {
    {"VideoFloatingDisplayOff", true, 1, DisplayState::DisplayOff},
    {"VideoStandingCovered", true, 0, DisplayState::Covered},
    {"ImageFloatingHostHidden", false, 1, DisplayState::HostHidden},
    {"ImageStandingSessionLocked", false, 0, DisplayState::SessionLocked},
};

class SaverSuspendTest : public testing::TestWithParam<Case> {
 protected:
  // Nothing decodes the text written here, as the frames come from the fake. Returns an empty
  // string when the file can't be opened or written.
  QString FakeVideoFile() {
    const QString path = QDir(world.dir.path()).filePath(QStringLiteral("fake.avi"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("frames come from the fake back end") <= 0) return {};
    return path;
  }
  // Outlives the form, which is a local of the test body and is built on world.app.
  SaverWorld world;
};

TEST_P(SaverSuspendTest, NotShownItDecodesAndTicksNothingAndShownAgainGoesOn) {
  const Case& c = GetParam();
  design::SaverSettings design = saver_test::ImageDesign(
      saver_test::MakeQuadrantBitmap(world.dir.path(), QStringLiteral("q.bmp"), 40, 30), 80, 60, 3);
  design.Effect = c.effect;
  if (c.video) {
    design.VideoImage = true;
    design.FileName = FakeVideoFile().toStdString();
    design.Hsize = 160;
    design.Vsize = 120;
  }
  world.Store(design);
  TSaverForm form(world.app.get());
  auto media = std::make_shared<test::FakeMedia>();
  // The fake has to be in place before Present, after which the player is expected to be open
  // already.
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  platform::TScrTimer* timer = c.video ? form.VideoTimer : form.ImageTimer;
  // Only a standing video runs without its timer: for VideoStandingCovered this is false, for the
  // other three rows true.
  const bool ticks = !c.video || c.effect != 0;
  ASSERT_EQ(timer->Running(), ticks);
  if (c.video) {
    ASSERT_TRUE(form.MediaPlayer1->IsOpen());
  }

  DisplayState::Of(&form).Set(c.reason, true);
  EXPECT_TRUE(form.MediaPlayer1->Suspended());
  EXPECT_FALSE(form.VideoTimer->Running());
  EXPECT_FALSE(form.ImageTimer->Running());
  EXPECT_EQ(timer->Enabled(), ticks) << "the form's own setting stays";
  // Counted after the suspension, so frames taken while the window was still shown don't matter.
  const std::size_t taken = media->taken.size();
  SaverWorld::Settle(300);
  EXPECT_EQ(media->taken.size(), taken) << "frames taken while nobody sees them";

  DisplayState::Of(&form).Set(c.reason, false);
  EXPECT_FALSE(form.MediaPlayer1->Suspended());
  // For a standing video this expects a timer that still isn't running, so only the frame count
  // below shows that it plays again.
  EXPECT_EQ(timer->Running(), ticks);
  if (c.video) {
    SaverWorld::Settle(300);
    EXPECT_GT(media->taken.size(), taken) << "the video goes on";
  }
}

// The row's name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SaverSuspendTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace brisolet

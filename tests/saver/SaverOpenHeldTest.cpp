// The saver (/s, through the framework's controller as the program runs it) while its video's Open
// is held, as on a network share that stopped answering: the window is up and black, and a key, a
// mouse button, a movement beyond the threshold or SIGTERM ends the saver before the Open has come
// to any verdict, with no error box and the exit status 0. The back end is a fake whose Open waits
// until the test lets it go; the test never does, so anything that ended the saver did so while the
// Open was held.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/framework/Form.h"
#include "platform/framework/ScrControl.h"
#include "platform/framework/TerminationSignals.h"
#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::saver_test {
namespace {

// Notes whether the back end's Open was still held when the saver's window went.
class HideWatch : public QObject {
 public:
  HideWatch(QWidget* form, const test::FakeMedia& media) : media_(media) { form->installEventFilter(this); }
  bool hidden = false;
  bool heldWhenHidden = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && !hidden) {
      hidden = true;
      heldWhenHidden = media_.OpenHeld();
    }
    return false;
  }

 private:
  const test::FakeMedia& media_;
};

// Runs `painted` after each paint of the widget.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* widget, std::function<void()> painted) : painted_(std::move(painted)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_();
    return false;
  }

 private:
  std::function<void()> painted_;
};

struct EndCase {
  const char* name;
  // What the user (or the host) does while the Open is held.
  std::function<void(QWidget& saver)> act;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

void Send(QWidget& saver, QEvent&& event) { QCoreApplication::sendEvent(&saver, &event); }

const EndCase kEnds[] = {
    {"Key",
     [](QWidget& saver) {
       Send(saver, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
     }},
    {"Click",
     [](QWidget& saver) {
       Send(saver, QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier));
     }},
    {"MoveBeyondTheThreshold",
     [](QWidget& saver) {
       // The pointer stood at the saver's start where the offscreen platform keeps it; the default
       // sensitivity ends the saver beyond 25 pixels.
       const QPointF at = QPointF(QCursor::pos()) + QPointF(200, 150);
       Send(saver, QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
     }},
#ifdef Q_OS_UNIX
    // The framework's handler of the signal, as the controller installs it for /s.
    {"TerminationSignal", [](QWidget&) { ::raise(SIGTERM); }},
#endif
};

class SaverOpenHeldTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(SaverOpenHeldTest, InputOrSigtermEndsTheSaverWhileItsVideosOpenIsHeld) {
  const EndCase& c = GetParam();
  SaverWorld world;
  const QString video = QDir(world.dir.path()).filePath(QStringLiteral("share.avi"));
  QFile file(video);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("frames come from the fake back end");
  file.close();
  design::SaverSettings design;
  design.FileName = video.toStdString();
  world.Store(design);

  // The program's forms for /s: the designer's place taken by a plain dialog with the controller.
  auto* dialog = new platform::TScrDialog(world.app.get());
  dialog->Purpose = platform::smConfig;
  new platform::TScrControl(dialog, world.app.get());
  world.app->Adopt(std::unique_ptr<QWidget>(dialog));
  TSaverForm* saver = world.app->CreateForm<TSaverForm>();
  auto media = std::make_shared<test::FakeMedia>();
  media->holdOpen = true;
  saver->MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  HideWatch watch(saver, *media);

  // At the window's first paint while the Open waits (the show's own, served by the Open's wait),
  // the test looks at the window and then acts, as the user would.
  bool upWhileHeld = false;
  bool blackWhileHeld = false;
  bool acted = false;
  FirstPaint paint(saver, [&] {
    if (acted || !media->OpenHeld()) return;
    acted = true;
    QMetaObject::invokeMethod(
        saver,
        [&] {
          upWhileHeld = media->OpenHeld() && saver->isVisible();
          const QImage shown = Screen(*saver);
          blackWhileHeld = !shown.isNull() && NonBlack(shown, shown.rect()) == 0;
          c.act(*saver);
        },
        Qt::QueuedConnection);
  });

  // As main() does for /s before the forms run.
  platform::QuitOnTerminationSignals(platform::CommandAction::Saver);
  EXPECT_EQ(world.app->Run(), 0);
  ASSERT_EQ(media->opened.size(), 1u) << "the saver opens its video as it shows";
  EXPECT_TRUE(acted) << "the window was painted while the Open waited";
  EXPECT_TRUE(upWhileHeld) << "the saver's window is up while the Open waits";
  EXPECT_TRUE(blackWhileHeld) << "and black";
  if (std::string(c.name) != "TerminationSignal") {
    EXPECT_TRUE(watch.hidden);
    EXPECT_TRUE(watch.heldWhenHidden) << "the saver closed only once the Open was over";
  }
  EXPECT_FALSE(media->OpenHeld()) << "the given-up Open closed its back end";
  EXPECT_FALSE(media->ReleaseOpen());
  EXPECT_FALSE(saver->MediaPlayer1->IsOpen());
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

INSTANTIATE_TEST_SUITE_P(Ends, SaverOpenHeldTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::saver_test

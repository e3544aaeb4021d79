// The form bases and the application object: modal results, the show handler, the error box's
// text, form ownership and the hint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/Guard.h"
#include "platform/framework/Application.h"
#include "platform/framework/Form.h"
#include "tests/platform/FrameworkFakes.h"

namespace brisolet::platform {
namespace {

// Runs `action` once the modal loop of `form` runs.
void WhenShown(TForm* form, std::function<void()> action) {
  // Call this before ShowModal(), which blocks: the timer then fires inside the modal loop. The
  // form is the timer's parent, so a form that is never shown still frees it.
  auto* poll = new QTimer(form);
  QObject::connect(poll, &QTimer::timeout, form, [form, poll, action = std::move(action)] {
    if (!form->isVisible()) return;
    // Stopped before the action, so that events processed during the action cannot start it a
    // second time.
    poll->stop();
    // Deleting the timer directly would destroy the lambda that is still running, along with the
    // action it holds; deleteLater waits until control is back in the event loop.
    poll->deleteLater();
    action();
  });
  poll->start(5);
}

// The form is declared first because members are built in that order and the buttons need it as
// their parent. It also deletes them, so nothing here frees them.
struct DialogWithButtons {
  TForm form{nullptr};
  QPushButton* ok = new QPushButton(QStringLiteral("OK"), &form);
  QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
  QPushButton* other = new QPushButton(QStringLiteral("Other"), &form);
};

enum class Action { ClickOk, ClickOkThatThrows, ClickOkThatStaysOpen, ClickCancel, Escape, CloseBox };

struct ModalCase {
  const char* name;
  Action action;
  int result;
  bool handlerFinished;  // the OK handler ran to its end (or there is none)
  int errors;
};

// A handler that throws does not stop the form from closing: the result stays mrOk and one error
// is reported. In HandlerMayKeepTheFormOpen the OK click leaves the form open, and the mrCancel
// comes from the Escape sent afterwards.
const ModalCase kModalCases[] = {
    {"OkRunsHandlerThenCloses", Action::ClickOk, mrOk, true, 0},
    {"OkClosesAlsoWhenTheHandlerFails", Action::ClickOkThatThrows, mrOk, false, 1},
    {"HandlerMayKeepTheFormOpen", Action::ClickOkThatStaysOpen, mrCancel, true, 0},
    {"CancelButton", Action::ClickCancel, mrCancel, true, 0},
    {"Escape", Action::Escape, mrCancel, true, 0},
    {"CloseBox", Action::CloseBox, mrCancel, true, 0},
};

class ModalResults : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ModalResults, ClosesWithTheButtonsResult) {
  const ModalCase& c = GetParam();
  testing::TestApplication t;
  DialogWithButtons d;
  // True from the start for the cases that never press OK; for the three that do, only the end of
  // the handler sets it.
  bool finished = c.action != Action::ClickOk && c.action != Action::ClickOkThatThrows &&
                  c.action != Action::ClickOkThatStaysOpen;
  int resultSeenByHandler = -1;
  d.form.BindButton(d.ok, mrOk, [&] {
    // The button's result is already in place when the handler runs, which is what lets the
    // handler take it back.
    resultSeenByHandler = d.form.ModalResult();
    if (c.action == Action::ClickOkThatThrows) throw std::runtime_error("Disk full");
    if (c.action == Action::ClickOkThatStaysOpen) {
      // Clearing the result keeps the form open once the handler returns. The Escape is sent from
      // a timer so that it arrives after that, from the modal loop, and not in the middle of the
      // click.
      d.form.SetModalResult(mrNone);
      // Still open after the handler: the test closes it by Escape next.
      QTimer::singleShot(10, &d.form, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d.form, &esc);
      });
    }
    // The form is still open while its handler runs.
    EXPECT_TRUE(d.form.isVisible());
    // Not reached when the handler throws above, so finished stays false in that case.
    finished = true;
  });
  d.form.BindButton(d.cancel, mrCancel);
  WhenShown(&d.form, [&] {
    switch (c.action) {
      case Action::ClickOk:
      case Action::ClickOkThatThrows:
      case Action::ClickOkThatStaysOpen:
        d.ok->click();
        break;
      case Action::ClickCancel:
        d.cancel->click();
        break;
      case Action::Escape: {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event may live on the stack; a posted event
        // would have to be allocated.
        QCoreApplication::sendEvent(&d.form, &esc);
        break;
      }
      case Action::CloseBox:
        d.form.close();
        break;
    }
  });
  EXPECT_EQ(d.form.ShowModal(), c.result);
  EXPECT_FALSE(d.form.isVisible());
  EXPECT_EQ(finished, c.handlerFinished);
  if (c.action == Action::ClickOk) {
    EXPECT_EQ(resultSeenByHandler, mrOk);
  }
  ASSERT_EQ(t.errors.size(), static_cast<std::size_t>(c.errors));
  if (c.errors > 0) {
    // The thrown text was "Disk full"; the error box adds the full stop.
    EXPECT_EQ(t.errors.front().text, QStringLiteral("Disk full."));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ModalResults, ::testing::ValuesIn(kModalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Contrasts a button bound with mrNone, which can be clicked again and again, with a plain click
// handler that sets the result itself.
TEST(Form, ButtonWithoutModalResultKeepsTheFormOpen) {
  testing::TestApplication t;
  DialogWithButtons d;
  int clicks = 0;
  d.form.BindButton(d.other, mrNone, [&] { ++clicks; });
  ConnectClick(d.cancel, [&] { d.form.SetModalResult(mrCancel); });
  WhenShown(&d.form, [&] {
    d.other->click();
    d.other->click();
    EXPECT_TRUE(d.form.isVisible());
    d.cancel->click();  // a modal result set from a plain handler closes once it has returned
  });
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(clicks, 2);
}

TEST(Form, ShowHandlerSeesTheFinalSizeAndItsErrorComesAfterTheShow) {
  testing::TestApplication t;
  TScrForm form(t.app.get());
  QSize seen;
  bool visibleWhenReported = false;
  form.OnShow = [&] {
    seen = form.size();
    throw std::runtime_error("Cannot open file /tmp/x.bmp");
  };
  form.setGeometry(0, 0, 321, 123);
  form.show();
  // Checked before any event is processed, so the handler must have run inside show(), with the
  // size set beforehand already in force.
  EXPECT_EQ(seen, QSize(321, 123));
  EXPECT_TRUE(t.errors.empty()) << "the box comes once the loop is idle again";
  // Looks at the form from within the event loop, to show that an error in the show handler did
  // not hide it.
  QTimer::singleShot(0, &form, [&] { visibleWhenReported = form.isVisible(); });
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.errors.front().text, QStringLiteral("Cannot open file /tmp/x.bmp."));
  EXPECT_EQ(t.errors.front().caption, QStringLiteral("Test Title"));
  EXPECT_TRUE(visibleWhenReported);
  EXPECT_TRUE(form.isVisible()) << "the form stays shown";
}

// The show handler follows the form's own visibility: a form inside a page of a tab widget (the
// preview inside the designer's Information page) is sent a show event by Qt each time its page is
// shown again, and must not start over then.
enum class ShowStep { OtherPage, BackToItsPage, HideTheWindow, ShowTheWindow, HideTheForm, ShowTheForm };

struct OwnShowCase {
  const char* name;
  std::vector<ShowStep> steps;
  int shows;  // OnShow runs, the first show included
};

// Changing the page or hiding the window alters only what surrounds the form, so the count stays
// at 1. Hiding and showing the form itself makes it 2, and in the last case coming back to the
// page must not add a third run.
const OwnShowCase kOwnShowCases[] = {
    {"ItsPageShownAgain", {ShowStep::OtherPage, ShowStep::BackToItsPage}, 1},
    {"ItsPageShownAgainTwice",
     {ShowStep::OtherPage, ShowStep::BackToItsPage, ShowStep::OtherPage, ShowStep::BackToItsPage},
     1},
    {"ItsWindowShownAgain", {ShowStep::HideTheWindow, ShowStep::ShowTheWindow}, 1},
    {"TheFormItselfShownAgain", {ShowStep::HideTheForm, ShowStep::ShowTheForm}, 2},
    {"HiddenWhileItsPageIsAwayThenShownWithIt",
     {ShowStep::OtherPage, ShowStep::HideTheForm, ShowStep::ShowTheForm, ShowStep::BackToItsPage},
     2},
};

class OwnShow : public ::testing::TestWithParam<OwnShowCase> {};

TEST_P(OwnShow, ShowHandlerRunsOncePerShowOfTheFormItself) {
  testing::TestApplication t;
  // Declared after the application, so it is destroyed first and takes the page and the form
  // inside it along.
  QTabWidget window;
  auto* page = new QWidget;
  window.addTab(page, QStringLiteral("Information"));
  window.addTab(new QWidget, QStringLiteral("General"));
  auto* form = new TScrForm(t.app.get());
  // Qt hides a widget when its parent changes, so the form needs the show() of its own below; that
  // is the first of the counted shows.
  form->setParent(page);
  int shows = 0;
  form->OnShow = [&] { ++shows; };
  window.show();
  form->show();
  for (ShowStep step : GetParam().steps) {
    switch (step) {
      case ShowStep::OtherPage:
        window.setCurrentIndex(1);
        break;
      case ShowStep::BackToItsPage:
        window.setCurrentIndex(0);
        break;
      case ShowStep::HideTheWindow:
        window.hide();
        break;
      case ShowStep::ShowTheWindow:
        window.show();
        break;
      case ShowStep::HideTheForm:
        form->hide();
        break;
      case ShowStep::ShowTheForm:
        form->show();
        break;
    }
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(shows, GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Table, OwnShow, ::testing::ValuesIn(kOwnShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Application, HandleExceptionShowsMessageDotAndTitle) {
  testing::TestApplication t;
  t.app->HandleException(std::runtime_error("Invalid data type for 'Vsize'"));
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.errors.front().text, QStringLiteral("Invalid data type for 'Vsize'."));
  EXPECT_EQ(t.errors.front().caption, QStringLiteral("Test Title"));
}

TEST(Application, GuardReportsAndReturnsFalse) {
  testing::TestApplication t;
  EXPECT_TRUE(Guard([] {}));
  EXPECT_FALSE(Guard([] { throw std::out_of_range("Index out of range"); }));
  // Something that is not a std::exception must be caught too. It carries no message, so the check
  // below asks only for some text, not for a certain one.
  EXPECT_FALSE(Guard([] { throw 42; }));
  ASSERT_EQ(t.errors.size(), 2u);
  EXPECT_EQ(t.errors[0].text, QStringLiteral("Index out of range."));
  EXPECT_FALSE(t.errors[1].text.isEmpty());
}

// Records the order of constructions and destructions.
std::vector<std::string>* g_log = nullptr;

// The number makes each form a type of its own, since CreateForm picks what to build by type, and
// tells the log lines apart.
template <int N>
class Logged : public TScrForm {
 public:
  explicit Logged(TApplication* owner) : TScrForm(owner) {
    // Thrown before the log line. An object whose constructor throws never has its destructor run,
    // so neither "make 3" nor "free 3" may appear in the log.
    if (N == 3) throw std::runtime_error("Failed to get data for 'Pos'");
    g_log->push_back("make " + std::to_string(N));
  }
  ~Logged() override { g_log->push_back("free " + std::to_string(N)); }
};

// The inner block ends the application's life while the log still exists, so the frees can be
// compared after it.
TEST(Application, OwnsFormsInCreationOrderAndFreesTheLastFirst) {
  std::vector<std::string> log;
  g_log = &log;
  Logged<1>* first = nullptr;
  Logged<2>* second = nullptr;
  Logged<3>* third = nullptr;
  {
    testing::TestApplication t;
    t.app->CreateForm(first);
    t.app->CreateForm(second);
    // The failed form must not be added to the list either: the count below stays at 2.
    EXPECT_THROW(t.app->CreateForm(third), std::runtime_error);
    EXPECT_EQ(third, nullptr) << "a form that failed to build leaves its variable empty";
    ASSERT_EQ(t.app->Forms().size(), 2u);
    EXPECT_EQ(t.app->Forms()[0], first);
    EXPECT_EQ(t.app->Forms()[1], second);
    EXPECT_EQ(first->Owner(), t.app.get());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"make 1", "make 2", "free 2", "free 1"}));
  // The log is a local variable, so the global pointer to it is cleared before it goes out of
  // scope.
  g_log = nullptr;
}

TEST(Application, FormReparentedIntoAnotherIsFreedOnce) {
  std::vector<std::string> log;
  g_log = &log;
  {
    testing::TestApplication t;
    auto* host = t.app->CreateForm<Logged<1>>();
    auto* guest = t.app->CreateForm<Logged<2>>();
    // The guest now has two owners, the application's list and its Qt parent. One "free 2" ahead
    // of "free 1" shows that it goes in its turn and that the host does not delete it again.
    guest->setParent(host);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"make 1", "make 2", "free 2", "free 1"}));
  g_log = nullptr;
}

TEST(Application, HintEventRunsOnlyOnChange) {
  testing::TestApplication t;
  QStringList seen;
  t.app->OnHint = [&] { seen.append(t.app->Hint()); };
  // The hint starts out empty, so this first call changes nothing. Of the four calls, only the
  // second and the last differ from the hint before them, giving two entries.
  t.app->SetHint(QString());
  t.app->SetHint(QStringLiteral("Close and Save Data in Registry"));
  t.app->SetHint(QStringLiteral("Close and Save Data in Registry"));
  t.app->SetHint(QString());
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Close and Save Data in Registry"), QString()}));
}

TEST(Application, CurrentIsTheLatestAlive) {
  // Also relies on the earlier tests in this process having destroyed their applications.
  EXPECT_EQ(TApplication::Current(), nullptr);
  {
    testing::TestApplication t;
    EXPECT_EQ(TApplication::Current(), t.app.get());
  }
  EXPECT_EQ(TApplication::Current(), nullptr);
}

}  // namespace
}  // namespace brisolet::platform

// Filing forms by Purpose and looking up the form each command line presents, as tables; then the
// same through the controller with real forms owned by an application.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/framework/Application.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/ScrControl.h"
#include "tests/platform/FrameworkFakes.h"

namespace brisolet::platform {
namespace {

// Describes a form by its kind and its mode alone, so the filing rules can be tried in tables
// without building a widget.
constexpr FormTraits Form(TScrMode m) { return {FormKind::ScrForm, m}; }
constexpr FormTraits Dialog(TScrMode m) { return {FormKind::ScrDialog, m}; }
// Carries smSaver on purpose: a ScrForm with that mode would be filed, so only the kind keeps a
// plain form out of the look-up.
constexpr FormTraits Plain() { return {FormKind::Plain, smSaver}; }

// The program's own four forms, in their order.
const std::vector<FormTraits> kProgram = {Dialog(smConfig), Form(smSaver), Form(smSPreview), Plain()};

struct FilingCase {
  const char* name;
  // The order counts, as it stands for the order of creation: of two forms that fit the same slot
  // the later one takes it.
  std::vector<FormTraits> forms;
  CommandAction action;
  int presented;  // index of the form presented, -1 none
};

// The rows copy kProgram while this array is being initialised, so kProgram has to stand above it
// in the file. In PreviewMainFirst the forms are filed under preview, saver and main preview, and
// the look-up tries the last of these first, which gives index 2. In WrongKindKeepsEarlierForm the
// dialog is turned away before it can replace anything, so index 0 remains.
const FilingCase kFilingCases[] = {
    {"ProgramSaver", kProgram, CommandAction::Saver, 1},
    {"ProgramPreview", kProgram, CommandAction::Preview, 2},
    {"ProgramConfig", kProgram, CommandAction::Config, 0},
    {"ProgramPasswordChange", kProgram, CommandAction::PasswordChange, -1},
    {"ProgramHostWindow", kProgram, CommandAction::HostWindow, 1},
    {"ProgramHostRoot", kProgram, CommandAction::HostRoot, 1},
    {"ProgramHelp", kProgram, CommandAction::Help, -1},
    {"ProgramUsageError", kProgram, CommandAction::UsageError, -1},
    {"FullBeforeSaver", {Form(smSaver), Form(smSFull)}, CommandAction::Saver, 1},
    {"PreviewFallsBackToSaver", {Dialog(smConfig), Form(smSaver)}, CommandAction::Preview, 1},
    {"PreviewMainFirst", {Form(smSPreview), Form(smSaver), Form(smSPMain)}, CommandAction::Preview, 2},
    {"RegularBeforeConfig", {Dialog(smConfig), Dialog(smCRegular)}, CommandAction::Config, 1},
    {"LaterReplacesEarlier", {Form(smSaver), Form(smSaver)}, CommandAction::Saver, 1},
    {"LaterDialogReplacesEarlier", {Dialog(smConfig), Plain(), Dialog(smConfig)}, CommandAction::Config, 2},
    {"DialogUnderSaverNotFiled", {Dialog(smSaver)}, CommandAction::Saver, -1},
    {"FormUnderConfigNotFiled", {Form(smConfig)}, CommandAction::Config, -1},
    {"WrongKindKeepsEarlierForm", {Form(smSaver), Dialog(smSaver)}, CommandAction::Saver, 0},
    {"PlainFormNeverFiled", {Plain()}, CommandAction::Saver, -1},
    {"SettingsSlotTakesNothing", {Dialog(smSettings), Form(smSettings)}, CommandAction::Config, -1},
    {"NoneSlotTakesNothing", {Form(smNone), Dialog(smNone)}, CommandAction::Saver, -1},
    {"PasswordChangeDialog", {Dialog(smPasswordChange)}, CommandAction::PasswordChange, 0},
    {"PasswordChangeFormNotFiled", {Form(smPasswordChange)}, CommandAction::PasswordChange, -1},
    {"NoForms", {}, CommandAction::Config, -1},
};

class FormFiling : public ::testing::TestWithParam<FilingCase> {};

// Filing and looking up are separate steps: FileForms fills the slots without knowing the command,
// LookUpOrder turns the action into a list of modes, and LookUp returns the form in the first of
// those slots that is filled, or -1.
TEST_P(FormFiling, PresentsTheFirstFiledFormOfTheLookUp) {
  const FilingCase& c = GetParam();
  const Filing filing = FileForms(c.forms);
  // Actions that show no form of their own, such as Help and UsageError, have to come out as -1
  // even with all of the program's forms filed.
  const std::vector<TScrMode> order = LookUpOrder(c.action);
  EXPECT_EQ(LookUp(filing, order), c.presented);
}

INSTANTIATE_TEST_SUITE_P(Table, FormFiling, ::testing::ValuesIn(kFilingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilingSlots, KindsPerMode) {
  for (int m = 0; m < kScrModeCount; ++m) {
    // Adds the mode's number to a failure, which would otherwise not say at which turn of the loop
    // it arose.
    SCOPED_TRACE(m);
    const auto mode = static_cast<TScrMode>(m);
    const bool formSlot = m <= 4;
    // Written out as numbers so that the check does not lean on the code it tests. Modes 9 and 12,
    // smSettings and smNone, fall in neither range and so take no form at all.
    const bool dialogSlot = (m >= 5 && m <= 8) || m == 10 || m == 11;
    EXPECT_EQ(SlotAccepts(mode, FormKind::ScrForm), formSlot);
    EXPECT_EQ(SlotAccepts(mode, FormKind::ScrDialog), dialogSlot);
    EXPECT_FALSE(SlotAccepts(mode, FormKind::Plain));
  }
}

// In the program's forms nothing is filed under smSPConfig, so the preview at index 2 is found. In
// the second list smSPConfig at index 1 goes before the saver at 0, and in the third only the
// saver at index 1 is left.
TEST(FilingSlots, DialogPreviewLooksForConfigPreviewThenPreviewThenSaver) {
  EXPECT_EQ(LookUp(FileForms(kProgram), DialogPreviewOrder()), 2);
  EXPECT_EQ(LookUp(FileForms(std::vector{Form(smSaver), Form(smSPConfig)}), DialogPreviewOrder()), 1);
  EXPECT_EQ(LookUp(FileForms(std::vector{Dialog(smConfig), Form(smSaver)}), DialogPreviewOrder()), 1);
}

TEST(ScrMode, ValuesAreTheFrameworksNumbers) {
  // Checked while compiling, so a wider enum stops the build before a test runs.
  static_assert(sizeof(TScrMode) == 1);
  EXPECT_EQ(smSaver, 0);
  EXPECT_EQ(smSPreview, 2);
  EXPECT_EQ(smConfig, 5);
  EXPECT_EQ(smSettings, 9);
  EXPECT_EQ(smPasswordChange, 10);
  EXPECT_EQ(smNone, 12);
}

// Real forms through the controller, offscreen.

class SaverLike : public TScrForm {
 public:
  explicit SaverLike(TApplication* owner) : TScrForm(owner) {
    Purpose = smSaver;
    // Notes the size at the moment of showing. A resize that came only afterwards would leave
    // another value here, which is how the tests see that the geometry was set first.
    OnShow = [this] { shownSize = size(); };
  }
  // A default QSize is invalid, -1 by -1, so a form that was never shown cannot match a real size
  // by chance.
  QSize shownSize;
};

class PreviewLike : public TScrForm {
 public:
  explicit PreviewLike(TApplication* owner) : TScrForm(owner) {
    Purpose = smSPreview;
    OnShow = [this] {
      shownSize = size();
      ++shows;
    };
  }
  QSize shownSize;
  // Counts the showings, so that a preview shown twice on its way into the dialog is noticed.
  int shows = 0;
};

// Stands in for the designer's dialog: it owns the area that takes the preview and the controller
// that the tests drive.
class DialogLike : public TScrDialog {
 public:
  // The area is a child of the dialog, so Qt deletes it along with the dialog.
  explicit DialogLike(TApplication* owner) : TScrDialog(owner), area(new QWidget(this)) {
    Purpose = smConfig;
    // 152 by 114 is the size the configuration test later expects the hosted preview to have.
    area->setGeometry(10, 10, 152, 114);
    SetPreviewArea(area);
    control = new TScrControl(this, owner);
    // Keeps the controller from presenting by the application's own command line; the tests call
    // Execute with a Command they fill in themselves.
    control->AutoExecute = false;
  }
  QWidget* area;
  TScrControl* control;
};

class PlainLike : public TForm {
 public:
  explicit PlainLike(TApplication* owner) : TForm(owner) {}
};

// The forms are created in the order of kProgram, so this is the ProgramSaver row with real
// windows. Execute returns with the saver still on screen, which is why it can be examined
// afterwards.
TEST(Controller, SaverCoversThePrimaryScreen) {
  testing::TestApplication t;
  DialogLike* dialog = t.app->CreateForm<DialogLike>();
  auto* saver = t.app->CreateForm<SaverLike>();
  t.app->CreateForm<PreviewLike>();
  t.app->CreateForm<PlainLike>();
  Command command;
  command.action = CommandAction::Saver;
  dialog->control->Execute(command);
  EXPECT_EQ(dialog->control->Presented(), saver);
  EXPECT_TRUE(saver->isVisible());
  // The dialog carries the controller, yet it must stay hidden while the saver runs.
  EXPECT_FALSE(dialog->isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(saver->geometry(), screen);
  // FormShow saw the final size.
  EXPECT_EQ(saver->shownSize, screen.size());
  EXPECT_TRUE(saver->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(saver->cursor().shape(), Qt::BlankCursor);
}

TEST(Controller, ConfigurationShowsTheDialogModallyAndHostsThePreview) {
  testing::TestApplication t;
  DialogLike* dialog = t.app->CreateForm<DialogLike>();
  auto* saver = t.app->CreateForm<SaverLike>();
  auto* preview = t.app->CreateForm<PreviewLike>();
  bool sawPreview = false;
  QSize previewSize;
  // Waits (up to a generous deadline) for the preview to be hosted, then cancels.
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  // Execute does not return while the dialog is open, so what happens meanwhile has to be watched
  // from a timer started beforehand. The dialog is the context object, so the connection ends with
  // it.
  QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
    if (!dialog->isVisible()) return;
    sawPreview = preview->isVisible() && preview->parentWidget() == dialog->area;
    // Keeps polling while the preview is missing, but for 10 seconds at most. After that the
    // dialog is closed anyway, and the test fails at the checks below instead of hanging.
    if (!sawPreview && waited.elapsed() < 10000) return;
    // Stopped before the dialog closes, so a further tick cannot overwrite what was seen.
    poll.stop();
    previewSize = preview->shownSize;
    dialog->reject();
  });
  poll.start(5);
  Command command;
  command.action = CommandAction::Config;
  dialog->control->Execute(command);
  EXPECT_EQ(dialog->control->Presented(), dialog);
  // reject() ends the dialog with mrCancel, which shows that the modal run ended through the timer
  // and not in some other way.
  EXPECT_EQ(dialog->ModalResult(), mrCancel);
  EXPECT_TRUE(sawPreview);
  EXPECT_EQ(previewSize, QSize(152, 114));
  EXPECT_EQ(preview->shows, 1);
  // Closing the dialog detached the preview again; the saver never showed.
  EXPECT_EQ(preview->parentWidget(), nullptr);
  EXPECT_FALSE(preview->isVisible());
  EXPECT_FALSE(saver->isVisible());
}

TEST(Controller, FormsOfTheWrongKindAreNotPresented) {
  // A dialog declaring the saver's Purpose, and a plain form: the saver mode presents nothing.
  class WrongDialog : public TScrDialog {
   public:
    // The counterpart of the row DialogUnderSaverNotFiled: right mode, wrong kind.
    explicit WrongDialog(TApplication* owner) : TScrDialog(owner) { Purpose = smSaver; }
  };
  testing::TestApplication t;
  DialogLike* dialog = t.app->CreateForm<DialogLike>();
  auto* wrong = t.app->CreateForm<WrongDialog>();
  Command command;
  command.action = CommandAction::Saver;
  dialog->control->Execute(command);
  EXPECT_EQ(dialog->control->Presented(), nullptr);
  EXPECT_FALSE(wrong->isVisible());
}

TEST(Controller, LaterFormWithTheSamePurposeIsPresented) {
  testing::TestApplication t;
  DialogLike* dialog = t.app->CreateForm<DialogLike>();
  auto* first = t.app->CreateForm<SaverLike>();
  auto* second = t.app->CreateForm<SaverLike>();
  Command command;
  command.action = CommandAction::Saver;
  dialog->control->Execute(command);
  // Both forms fit the slot, and the one created last has replaced the first, as in the row
  // LaterReplacesEarlier.
  EXPECT_EQ(dialog->control->Presented(), second);
  EXPECT_FALSE(first->isVisible());
}

TEST(Controller, PreviewOfAMissingWindowEndsQuietly) {
  testing::TestApplication t;
  DialogLike* dialog = t.app->CreateForm<DialogLike>();
  auto* preview = t.app->CreateForm<PreviewLike>();
  Command command;
  command.action = CommandAction::Preview;
  command.window = 0x7ffffff1;  // offscreen: no X server, so no such window
  dialog->control->Execute(command);
  EXPECT_EQ(dialog->control->Presented(), nullptr);
  EXPECT_FALSE(preview->isVisible());
  // A host may close its window before the preview starts, so this must not bring up an error. In
  // the loop the same case shows only in the exit status, kExitFailed.
  EXPECT_TRUE(t.errors.empty()) << test_support::Texts(t.errors);
}

TEST(Controller, DispatchWaitsForTheApplicationsLoop) {
  // The controller's request is queued at construction and runs only inside Run: a modal box shown
  // before (a start-up error) must not present anything.
  testing::TestApplication t({"/s"});
  // A bare TScrDialog and not DialogLike, because DialogLike turns AutoExecute off and the queued
  // request is the very thing tried here.
  auto* dialog = new TScrDialog(t.app.get());
  dialog->Purpose = smConfig;
  auto* control = new TScrControl(dialog, t.app.get());
  // CreateForm did not make this dialog, so its ownership is handed to the application explicitly;
  // the plain pointers stay usable while the application lives.
  t.app->Adopt(std::unique_ptr<QWidget>(dialog));
  auto* saver = t.app->CreateForm<SaverLike>();
  // Handles pending events without entering Run, much as a modal box would. The request must
  // survive this unanswered.
  QCoreApplication::processEvents();
  EXPECT_EQ(control->Presented(), nullptr);
  // In the loop the saver is presented; a key press then ends the mode and the loop.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, saver, [saver, &poll] {
    if (!saver->isVisible()) return;
    // Stopped first, so that only one key press is sent. sendEvent delivers at once, so the event
    // can live on the stack.
    poll.stop();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(saver, &key);
  });
  poll.start(10);
  EXPECT_EQ(t.app->Run(), 0);
  // Presented still names the saver after it has been hidden: it tells what was shown, not what is
  // visible now.
  EXPECT_EQ(control->Presented(), saver);
  EXPECT_FALSE(saver->isVisible());
}

// The application keeps the command line it was started with; the controller presents by it, and a
// form asks it whether the run shows one of the saver's windows (the designer's dialog is then
// never shown).
struct KeptCase {
  const char* name;
  std::vector<std::string> args;
  CommandAction action;
  // True for the saver, the preview and both host modes; false for the designer and the password
  // change.
  bool saverWindow;
};

const KeptCase kKeptCases[] = {
    {"Designer", {}, CommandAction::Config, false},
    {"DesignerOwned", {"/c:77"}, CommandAction::Config, false},
    {"Saver", {"/s", "--fps"}, CommandAction::Saver, true},
    {"Preview", {"/p", "9"}, CommandAction::Preview, true},
    {"HostRoot", {"-root"}, CommandAction::HostRoot, true},
    {"HostWindow", {"-window-id", "0x9"}, CommandAction::HostWindow, true},
    {"PasswordChange", {"/a"}, CommandAction::PasswordChange, false},
};

class ApplicationCommand : public ::testing::TestWithParam<KeptCase> {};

// The loop is never run, so window numbers such as 9 need not exist: only the kept command is
// asked.
TEST_P(ApplicationCommand, IsKeptAndAsked) {
  const KeptCase& c = GetParam();
  testing::TestApplication t(c.args);
  EXPECT_EQ(t.app->CommandLine(), ParseCommandLine(c.args, nullptr));
  EXPECT_EQ(t.app->CommandLine().action, c.action);
  // Asked of the application alone, without a controller object, so a form can find out before any
  // controller has presented something.
  EXPECT_EQ(TScrControl::PresentsSaverWindow(*t.app), c.saverWindow);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationCommand, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The loop's code for each end that comes by itself: main() returns it as the exit status.
struct EndCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  int status;
};

// A line that cannot be understood gives kExitUsage, while a well-formed one whose window is not
// there gives kExitFailed. Help and the password change present no form here, yet count as done.
const EndCase kEndCases[] = {
    {"UsageError", {"--bogus"}, kExitUsage},
    {"PreviewWithoutWindow", {"/p"}, kExitUsage},
    // Offscreen there is no X server, so no window exists.
    {"PreviewOfAMissingWindow", {"/p", "0x7ffffff1"}, kExitFailed},
    {"HostWindowMissing", {"-window-id", "0x7ffffff1"}, kExitFailed},
    {"Help", {"/?"}, kExitDone},
    {"PasswordChange", {"/a", "12"}, kExitDone},
};

class LoopEnd : public ::testing::TestWithParam<EndCase> {};

// Nothing in the test ends the loop, so Run returning at all is part of what is tried: with no
// form to present, the controller has to end it itself.
TEST_P(LoopEnd, LoopEndsWithTheStatus) {
  const EndCase& c = GetParam();
  testing::TestApplication t(c.args);
  auto* dialog = new TScrDialog(t.app.get());
  dialog->Purpose = smConfig;
  // AutoExecute is left as it is, so the controller acts on the application's command line once
  // Run has started.
  new TScrControl(dialog, t.app.get());
  t.app->Adopt(std::unique_ptr<QWidget>(dialog));
  t.app->CreateForm<SaverLike>();
  t.app->CreateForm<PreviewLike>();
  EXPECT_EQ(t.app->Run(), c.status);
  // The dialog has the purpose Config, so it must not appear in place of a saver or preview that
  // could not be shown.
  EXPECT_FALSE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, LoopEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform

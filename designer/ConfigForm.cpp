#include "designer/ConfigForm.h"

#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "design/SettingsStore.h"
#include "designer/EffectsPage.h"
#include "designer/FilePage.h"
#include "designer/GeneralPage.h"
#include "designer/ImagePage.h"
#include "designer/MoveImage.h"
#include "designer/ScreensPage.h"
#include "designer/VideoPage.h"
#include "platform/controls/ClassicStyle.h"
#include "platform/controls/Guard.h"
#include "platform/controls/Hints.h"
#include "platform/framework/Application.h"
#include "platform/framework/CommandLine.h"
#include "platform/framework/HintRouter.h"
#include "platform/framework/ScrControl.h"
#include "platform/framework/ScrTimer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/registry/Registry.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

TConfigForm* ConfigForm = nullptr;

TConfigForm::TConfigForm(TApplication* owner)
    : TScrDialog(owner),
      ui(std::make_unique<Ui::ConfigForm>()),
      ScrControl(nullptr),
      ScrSettings(owner->RegistryBackend()),
      OpenDialog(this),
      SaveDialog(this),
      FolderDialog(this),
      EffectsTimer(nullptr),
      MediaPlayer1(nullptr),
      Context(ui.get()),
      WorkingCopy(Context.WorkingCopy),
      LoadingGuard(Context.LoadingGuard) {
  // The components without a window, and the stored design and options: every mode has them.
  ScrControl = new TScrControl(this, owner);
  OpenDialog.Filter = QStringLiteral("Avi Video *.avi|*.avi|All Files *.*|*.*");
  SaveDialog.Filter = QStringLiteral("Brisolet Scr File|.bri");
  SaveDialog.History = {QStringLiteral(".bri")};
  EffectsTimer = new TScrTimer(this);
  EffectsTimer->SetEnabled(false);
  EffectsTimer->SetInterval(100);
  MediaPlayer1 = new TMediaPlayer(this);
  MediaPlayer1->SetEnabled(false);
  Purpose = smConfig;
  const auto setPlayerFileName = [this](const std::string& name) { MediaPlayer1->SetFileName(name); };
  const design::SettingsStore store(owner->RegistryBackend());
  if (owner->CommandLine().action == CommandAction::Config) {
    // The designer is where a damaged design is mended, so a value that does not read must not
    // keep it from opening: the first one's message is shown as the strict read would raise it,
    // then the dialog opens on what could be read, with the defaults for the rest, and says in
    // its status bar which values these are. The store changes only with OK.
    const std::vector<design::SettingsStore::UnreadValue> unread =
        store.ReadDesignerReadable(WorkingCopy, setPlayerFileName);
    if (!unread.empty()) {
      QStringList names;
      for (const auto& value : unread) names << QString::fromStdString(value.name);
      replacedNote_ = QStringLiteral("Unreadable stored values replaced by their defaults: ") +
                      names.join(QStringLiteral(", "));
      owner->HandleException(std::runtime_error(unread.front().message));
    }
  } else {
    // Every other mode keeps the strict read: a damaged value raises out of the constructor.
    store.ReadDesigner(WorkingCopy, setPlayerFileName);
  }
  ScrSettings.Load();
  // The controls: at once, unless the saver's own window is what this run shows, which never shows
  // the dialog; its first show would make them then.
  if (!TScrControl::PresentsSaverWindow(*owner)) EnsureContents();
}

void TConfigForm::MakeContents() {
  // The form from its description, with its controls and the pages that wire them.
  ui->setupUi(this);
  ApplyClassicStyle(this);
  ApplyHintTooltips(this);
  setFixedSize(size());
  MakePages();
  WireEvents();

  // The opening fill; nothing runs the guarded handlers until it has finished.
  {
    const RaisedGuard raised(LoadingGuard);
    FillControls();
    // A stored picture that no longer loads must not keep the dialog from opening: this dialog is
    // where the user mends the design. Its error waits for the dialog to be on the screen.
    if (!WorkingCopy.ImageFile.empty()) pictureError_ = ImagePage->FillDesignImagePreview();
  }
  ui->QuorvelVlogo->hide();

  // The create handler, then the framework's linking: the General page shows the user's stored
  // options, and the preview runs in the monitor picture whose use is the preview once the
  // dialog is shown.
  FormCreate();
  if (!replacedNote_.isEmpty()) ui->StatusBar->setSimpleText(replacedNote_);
  ui->ScrGeneral->Link(ScrSettings);
  SetPreviewArea(ui->InfoScrMonitor->ScreenArea());
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::MakePages() {
  // Each page wires its own controls.
  GeneralPage = std::make_unique<TGeneralPage>(Context);
  VideoPage = std::make_unique<TVideoPage>(Context, *MediaPlayer1, OpenDialog);
  EffectsPage = std::make_unique<TEffectsPage>(Context, *EffectsTimer);
  ImagePage = std::make_unique<TImagePage>(Context, OpenDialog);
  ScreensPage = std::make_unique<TScreensPage>(Context, *MediaPlayer1, FolderDialog);
  FilePage = std::make_unique<TFilePage>(Context, OpenDialog, SaveDialog,
                                         TFilePage::TLoadTargets{.MediaPlayer1 = *MediaPlayer1,
                                                                 .VideoPage = *VideoPage,
                                                                 .EffectsPage = *EffectsPage,
                                                                 .ImagePage = *ImagePage,
                                                                 .FillControls = [this] { FillControls(); }});
}

void TConfigForm::WireEvents() {
  OnShow = [this] {
    if (!pictureError_.empty()) {
      QTimer::singleShot(0, this, [message = std::exchange(pictureError_, std::string())] {
        ReportErrorMessage(message.c_str());
      });
    }
    VideoPage->FormShow();
    LoadDesignOfCommandLine();
  };
  BindButton(ui->BtnOk, mrOk, [this] { BtnOkClick(); });
  BindButton(ui->BtnCancel, mrCancel);
  ConnectClick(ui->BtnPreview, [this] { BtnPreviewClick(); });
}

void TConfigForm::FormCreate() {
  InstallHintRouting(*Owner());
  Owner()->OnHint = [this] { StatusBarHint(); };
}

void TConfigForm::StatusBarHint() {
  // With no hint to show, the note on values replaced by defaults stays in sight.
  const QString hint = Owner()->Hint();
  ui->StatusBar->setSimpleText(hint.isEmpty() ? replacedNote_ : hint);
}

void TConfigForm::BtnOkClick() {
  // The framework's options first, then the design; the dialog closes with OK either way. Both are
  // one batch of the store: one replacement of the settings file holds them all, so a kill or a
  // refusal halfway leaves the file as it was, never the options of one OK without its design.
  registry::WriteBatch batch(Owner()->RegistryBackend());
  ScrSettings.Save();
  design::SettingsStore(Owner()->RegistryBackend()).Write(WorkingCopy, MediaPlayer1->FileName());
  batch.Commit();
}

void TConfigForm::BtnPreviewClick() { BtnOkClick(); }

void TConfigForm::LoadDesignOfCommandLine() {
  const std::string& name = Owner()->CommandLine().designToLoad;
  if (name.empty() || std::exchange(commandLineDesignLoaded_, true)) return;
  // After the show, so that a message or the alert for a file that is no design comes over the
  // dialog, and the dialog opens whatever the file holds.
  QTimer::singleShot(0, this, [this, file = QString::fromStdString(name)] {
    Guard([this, &file] { FilePage->LoadDesignFile(file); });
  });
}

// The pages in the order of the opening fill. The bars clamp what they show; the working copy
// keeps the values read.
void TConfigForm::FillControls() {
  VideoPage->FillControls();
  EffectsPage->FillControls();
  ImagePage->FillControls();
  ScreensPage->FillControls();
}

}  // namespace brisolet

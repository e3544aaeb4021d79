#include "designer/ConfigForm.h"

#include <QPushButton>
#include <QTimer>
#include <string>
#include <utility>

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
  design::SettingsStore(owner->RegistryBackend()).ReadDesigner(WorkingCopy, [this](const std::string& name) {
    MediaPlayer1->SetFileName(name);
  });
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
  ScreensPage = std::make_unique<TScreensPage>(Context, *MediaPlayer1);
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
  };
  BindButton(ui->BtnOk, mrOk, [this] { BtnOkClick(); });
  BindButton(ui->BtnCancel, mrCancel);
  ConnectClick(ui->BtnPreview, [this] { BtnPreviewClick(); });
}

void TConfigForm::FormCreate() {
  InstallHintRouting(*Owner());
  Owner()->OnHint = [this] { StatusBarHint(); };
}

void TConfigForm::StatusBarHint() { ui->StatusBar->setSimpleText(Owner()->Hint()); }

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

// The pages in the order of the opening fill. The bars clamp what they show; the working copy
// keeps the values read.
void TConfigForm::FillControls() {
  VideoPage->FillControls();
  EffectsPage->FillControls();
  ImagePage->FillControls();
  ScreensPage->FillControls();
}

}  // namespace brisolet

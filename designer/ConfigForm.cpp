#include "designer/ConfigForm.h"

#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "design/SettingsStore.h"
#include "platform/framework/Application.h"
#include "platform/controls/ClassicStyle.h"
#include "platform/controls/ControlEvents.h"
#include "platform/controls/Guard.h"
#include "platform/controls/Hints.h"
#include "platform/framework/HintRouter.h"
#include "platform/media/MediaPlayer.h"
#include "platform/framework/ScrControl.h"
#include "platform/framework/ScrTimer.h"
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
      MediaPlayer1(nullptr) {
  // 1. The form from its description, with its components and their stored settings.
  ui->setupUi(this);
  ApplyClassicStyle(this);
  ApplyHintTooltips(this);
  setFixedSize(size());
  ScrControl = new TScrControl(this, owner);
  OpenDialog.Filter = QStringLiteral("Avi Video *.avi|*.avi|All Files *.*|*.*");
  SaveDialog.Filter = QStringLiteral("Brisolet Scr File|.bri");
  SaveDialog.History = {QStringLiteral(".bri")};
  EffectsTimer = new TScrTimer(this);
  EffectsTimer->SetEnabled(false);
  EffectsTimer->SetInterval(100);
  MediaPlayer1 = new TMediaPlayer(this);
  MediaPlayer1->SetEnabled(false);
  WireEvents();

  // 2. to 14., the construction fill; nothing runs the guarded handlers until it has finished.
  Purpose = smConfig;
  design::SettingsStore(owner->RegistryBackend())
      .ReadDesigner(WorkingCopy, [this](const std::string& name) { MediaPlayer1->SetFileName(name); });
  LoadingGuard = true;
  FillControls();
  if (!WorkingCopy.ImageFile.empty()) FillImagePreview();
  LoadingGuard = false;
  ui->QuorvelVlogo->hide();

  // 15. After construction: the create handler, then the framework's linking. The framework reads
  // the user's stored options over the component's own, shows them on the General page, and runs
  // the preview in the monitor picture whose use is the preview once the dialog is shown.
  FormCreate();
  ScrSettings.Load();
  ui->ScrGeneral->Link(ScrSettings);
  SetPreviewArea(ui->InfoScrMonitor->ScreenArea());
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::WireEvents() {
  OnShow = [this] { FormShow(); };
  BindButton(ui->BtnOk, mrOk, [this] { BtnOkClick(); });
  BindButton(ui->BtnCancel, mrCancel);
  connect(ui->ScrGeneral, &TScrGeneral::changed, this, [this] { Guard([this] { ScrGeneralChange(); }); });

  // Video page.
  MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };
  ConnectClick(ui->BtnChooseVid, [this] { BtnChooseVidClick(); });
  ConnectClick(ui->BtnPreview, [this] { BtnPreviewClick(); });
  ConnectClick(ui->Btn160, [this] { Btn160Click(); });
  ConnectClick(ui->Btn240, [this] { Btn240Click(); });
  ConnectClick(ui->Btn320, [this] { Btn320Click(); });
  ConnectClick(ui->Btn300, [this] { Btn300Click(); });
  ConnectClick(ui->Btn640, [this] { Btn640Click(); });
  connect(ui->UpDownVsize, &TUpDown::clicked, this, [this] { Guard([this] { UpDownVsizeClick(); }); });
  connect(ui->UpDownHsize, &TUpDown::clicked, this, [this] { Guard([this] { UpDownHsizeClick(); }); });
  ConnectClick(ui->BtnTopLeft, [this] { BtnTopLeftClick(); });
  ConnectClick(ui->BtnBotLeft, [this] { BtnBotLeftClick(); });
  ConnectClick(ui->BtnCenter, [this] { BtnCenterClick(); });
  ConnectClick(ui->BtnTopRight, [this] { BtnTopRightClick(); });
  ConnectClick(ui->BtnBotRight, [this] { BtnBotRightClick(); });

  // Image page.
  ConnectClick(ui->BtnChooseImage, [this] { BtnChooseImageClick(); });
  OnRadioClick(ui->RbtVideo, this, [this] { RbtVideoClick(); });
  OnRadioClick(ui->RbtImage, this, [this] { RbtVideoClick(); });
  OnScrollChange(ui->ScrImageWidth, this, [this] { ScrImageWidthChange(); });
  OnScrollChange(ui->ScrImageHeight, this, [this] { ScrImageHeightChange(); });
  ConnectClick(ui->BtnSizeReset, [this] { BtnSizeResetClick(); });

  // Effects and File pages (EffectsPage.cpp, FilePage.cpp).
  WireEffectsAndFilePages();
}

void TConfigForm::FormCreate() {
  InstallHintRouting(*Owner());
  Owner()->OnHint = [this] { StatusBarHint(); };
}

void TConfigForm::StatusBarHint() { ui->StatusBar->setSimpleText(Owner()->Hint()); }

void TConfigForm::BtnOkClick() {
  // The framework's options first, then the design; the dialog closes with OK either way.
  ScrSettings.Save();
  design::SettingsStore(Owner()->RegistryBackend()).Write(WorkingCopy, MediaPlayer1->FileName());
}

void TConfigForm::BtnPreviewClick() { BtnOkClick(); }

void TConfigForm::ScrGeneralChange() {
  // Nothing to do: the panel has already copied its values into ScrSettings.
}


// The controls of every page from the working copy, in the order of the opening fill; a design
// file's load repeats it. The caller holds LoadingGuard, so the change handlers of the bars leave the
// design alone: the bars clamp what they show and the working copy keeps the values read.
void TConfigForm::FillControls() {
  ui->UpDownHsize->setPosition(WorkingCopy.Hsize);
  ui->UpDownVsize->setPosition(WorkingCopy.Vsize);
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
  EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
  ui->FlootSpeed->setValue(WorkingCopy.EffectSpeed);
  ui->FlootHstep->setValue(WorkingCopy.HstepF);
  ui->FlootVstep->setValue(WorkingCopy.VstepF);
  ui->ScrCircleSpeed->setValue(WorkingCopy.EffectSpeed);
  ui->ScrCircle2ndDiameter->setValue(WorkingCopy.DiaMeter1);
  ui->ScrCircleDiameter->setValue(WorkingCopy.DiaMeter);
  ui->ScrCircleNr->setValue(WorkingCopy.CircleCenterNo);
  ui->ScrCircleNr->setEnabled(WorkingCopy.CircleCenterEnabled);
  // Selecting a type button runs RbtVideoClick, which sets VideoImage to the value it has.
  if (WorkingCopy.VideoImage)
    ui->RbtVideo->setChecked(true);
  else
    ui->RbtImage->setChecked(true);
}

void TConfigForm::FillImagePreview() {
  TImage* image = ui->Image;
  image->loadFromFile(QString::fromStdString(WorkingCopy.ImageFile));
  image->setStretch(false);
  image->setAutoSize(true);
  const int w = image->width();
  const int h = image->height();
  ui->ImagePanel->setCaption(QString());
  ui->ScrImageWidth->setMaximum(3 * w);
  ui->ScrImageWidth->setValue(w);
  ui->ScrImageHeight->setMaximum(3 * h);
  ui->ScrImageHeight->setValue(h);
  ui->ScrImageWidth->setEnabled(true);
  ui->ScrImageHeight->setEnabled(true);
  // Shown at the stored size, centred, while the bars stand at the natural size.
  image->setStretch(true);
  image->resize(WorkingCopy.ImageWidth, WorkingCopy.ImageHeight);
  image->move(ui->ImagePanel->width() / 2 - WorkingCopy.ImageWidth / 2,
              ui->ImagePanel->height() / 2 - WorkingCopy.ImageHeight / 2);
  ui->ImagePanel->setCaption(QString());
}

}  // namespace brisolet

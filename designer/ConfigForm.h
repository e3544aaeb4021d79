#pragma once
// TConfigForm: the designer dialog. Its controls come from forms/ConfigForm.ui (the object names
// are the control names); its behaviour is in the event handlers below, one source file per page:
// ConfigForm.cpp (construction, the frame, General and Information), VideoPage.cpp, ImagePage.cpp.
// Every page edits the one working copy of the design; only OK stores it.

#include <QString>
#include <memory>

#include "design/SaverSettings.h"
#include "motion/CircleMotion.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"
#include "platform/controls/FileDialogs.h"
#include "platform/framework/Form.h"
#include "platform/framework/ScrSettings.h"

namespace Ui {
class ConfigForm;
}

namespace brisolet {

namespace platform {
class TMediaPlayer;
class TScrControl;
class TScrTimer;
}  // namespace platform

class TConfigForm : public platform::TScrDialog {
  Q_OBJECT

 public:
  explicit TConfigForm(platform::TApplication* owner);
  ~TConfigForm() override;

  // The controls of the form description, by their names (ui->ShowPanel, ui->BtnOk, ...).
  std::unique_ptr<Ui::ConfigForm> ui;

  // The components without a window.
  platform::TScrControl* ScrControl;
  platform::TScrSettings ScrSettings;
  platform::TOpenDialog OpenDialog;
  platform::TSaveDialog SaveDialog;
  platform::TScrTimer* EffectsTimer;
  platform::TMediaPlayer* MediaPlayer1;  // invisible; its file name always equals FileName

  // The designer's working copy of the design.
  design::SaverSettings WorkingCopy;
  // True while code fills controls from the working copy: the change handlers that would write a
  // control's (possibly clamped) value back into the design return at once.
  bool LoadingGuard = true;
  // The video preview panel's size, read when the dialog is shown, and the video's place in it.
  std::int32_t PW = 0;
  std::int32_t PH = 0;
  motion::PreviewRect PreviewRect;

  // Frame (ConfigForm.cpp).
  void FormCreate();
  void StatusBarHint();
  void BtnOkClick();
  void BtnPreviewClick();
  void ScrGeneralChange();
  void FillImagePreview();
  void FillControls();

  // Video page (VideoPage.cpp).
  void FormShow();
  void OpenVideoPreview();
  void ApplyPreviewRect();
  void BtnChooseVidClick();
  void MediaPlayer1Notify();
  void Btn160Click();
  void Btn240Click();
  void Btn320Click();
  void Btn300Click();
  void Btn640Click();
  void UpDownVsizeClick();
  void UpDownHsizeClick();
  void BtnTopLeftClick();
  void BtnBotLeftClick();
  void BtnCenterClick();
  void BtnTopRightClick();
  void BtnBotRightClick();

  // Image page (ImagePage.cpp).
  void BtnChooseImageClick();
  void RbtVideoClick();
  void ScrImageWidthChange();
  void ScrImageHeightChange();
  void BtnSizeResetClick();

  // The Effects page (EffectsTimerTimer, StopEffectPreview and the control handlers) and the File
  // page (InfoPageEnter, BtnSaveClick, BtnLoadClick) add their handlers here, each page in its own
  // source file, wired from WireEvents.

  // Effects page (EffectsPage.cpp).
  void StopEffectPreview();
  void BtnNoEffectClick();
  void BtnFlootingLogoClick();
  void BtnCircleLogoClick();
  void EffectsTimerTimer();
  void FlootSpeedChange();
  void FlootHstepChange();
  void FlootVstepChange();
  void ScrCircleSpeedChange();
  void ScrCircleDiameterChange();
  void ChkElipseClick();  // also the change of ScrCircle2ndDiameter
  void ChcToCenterClick();  // also the change of ScrCircleNr
  // The logo's motion, held for the dialog's whole life (a page change does not reset it). Both
  // motions write LogoPos, the logo's place in EffectsPanel. The circle's spiral flag and turn count
  // are the working copy's CircleCenterEnabled and CircleCenterNo themselves.
  motion::FloatMotion FloatMotion;
  motion::PreviewCircleMotion CircleMotion;
  motion::Position LogoPos;

  // File page (FilePage.cpp).
  void InfoPageEnter();
  void BtnSaveClick();
  void BtnLoadClick();
  void WireEffectsAndFilePages();

 private:
  void WireEvents();
  void SetVideoSize(std::int32_t hsize, std::int32_t vsize);
  void SetVideoPos(std::int32_t pos);
  void ResetVideoPreview();
};

extern TConfigForm* ConfigForm;

}  // namespace brisolet

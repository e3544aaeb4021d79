#pragma once
// TVideoPage: the Video page. The chosen video plays in ShowPanel, scaled down, at the size and
// anchor chosen with the size buttons, the two up-downs and the five anchor buttons. FormShow, the
// dialog's show handler, is here because all it does concerns this page. The Preview button sits
// on this page too, but it does what OK does, so the dialog handles it (BtnPreviewClick).

#include <cstdint>

#include "designer/DesignerContext.h"
#include "motion/Placement.h"

namespace brisolet {

namespace platform {
class TMediaPlayer;
class TOpenDialog;
}  // namespace platform

class TVideoPage : public TDesignerPage {
 public:
  // `player` is the dialog's invisible MediaPlayer1, whose file name always equals FileName;
  // `chooser` the dialog's OpenDialog, which the Image and File pages share.
  TVideoPage(TDesignerContext& context, platform::TMediaPlayer& player, platform::TOpenDialog& chooser);

  // The page's part of the dialog's fill from the working copy: the sizes in the up-downs and
  // their numbers. The caller holds LoadingGuard.
  void FillControls();

  // Takes the video named by MediaPlayer1 into the preview, placed by Hsize, Vsize and Pos, without
  // playing it; a design file's load reuses it.
  void OpenVideoPreview();
  void ApplyPreviewRect();
  // Closes the video in the preview and forgets its name; the panel says that none is chosen.
  void ResetVideoPreview();

  void FormShow();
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

  // The preview panel's size, read when the dialog is shown, and the video's place in it.
  std::int32_t PW = 0;
  std::int32_t PH = 0;
  motion::PreviewRect PreviewRect;

 private:
  void SetVideoSize(std::int32_t hsize, std::int32_t vsize);
  void SetVideoPos(std::int32_t pos);

  platform::TMediaPlayer* const MediaPlayer1;
  platform::TOpenDialog& OpenDialog;
};

}  // namespace brisolet

#pragma once
// TImagePage: the Image page. The chosen picture is shown in ImagePanel at the size of the two
// scroll bars, centred; the two radio buttons say whether the saver shows the video or the image.

#include <string>

#include "designer/DesignerContext.h"

namespace brisolet {

namespace platform {
class TOpenDialog;
}

class TImagePage : public TDesignerPage {
 public:
  // `chooser` is the dialog's OpenDialog, which the Video and File pages share.
  TImagePage(TDesignerContext& context, platform::TOpenDialog& chooser);

  // The page's part of the dialog's fill from the working copy: the saver's type. The caller holds
  // LoadingGuard.
  void FillControls();
  // The preview of the stored picture, ImageFile at ImageWidth x ImageHeight, with the bars at its
  // natural size. The caller holds LoadingGuard. A picture that cannot be loaded raises the
  // loading error and leaves the controls as they were.
  void FillImagePreview();
  // FillImagePreview for a design's picture that may no longer load (moved, deleted, damaged since
  // the design was made): such a picture leaves the preview in its empty state and its loading
  // error's message comes back, for the caller to show when the user can see it ("" when the
  // picture loaded). The working copy keeps the name either way, until the user chooses another.
  std::string FillDesignImagePreview();
  // The preview's state with no picture: "No Image Selected....." and both bars disabled at 0 of
  // 0..100. The caller holds LoadingGuard.
  void ShowNoImage();
  // Both size bars enabled at a picture's natural size `w` x `h`, each ranging up to three times it.
  void SetBarsToNaturalSize(int w, int h);

  void BtnChooseImageClick();
  void RbtVideoClick();  // both radio buttons
  void ScrImageWidthChange();
  void ScrImageHeightChange();
  void BtnSizeResetClick();

 private:
  platform::TOpenDialog& OpenDialog;
};

}  // namespace brisolet

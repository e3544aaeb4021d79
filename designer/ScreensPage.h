#pragma once
// TScreensPage: the Fit page, the last of the dialog (its sheet ScreensSheet). Which monitors show the design
// (Screens) and at what size (Fit), with a picture of the monitors to scale and the design on each as the
// saver shows it. A Fit other than the stored size leaves the Video and Image pages' size controls off, with
// a hint that says why: the screen then sets the size.

#include <cstdint>

#include "designer/DesignerContext.h"

namespace brisolet {

namespace platform {
class TMediaPlayer;
}

class TScreensPage : public TDesignerPage {
 public:
  // `player` is the dialog's MediaPlayer1, whose frames the picture's video outputs show.
  TScreensPage(TDesignerContext& context, platform::TMediaPlayer& player);

  // The page's part of the dialog's fill from the working copy: the two choices, the other pages'
  // size controls and the picture. The caller holds LoadingGuard.
  void FillControls();
  // The picture of the monitors drawn again from the working copy and the monitors as they are.
  void ShowMonitors();
  // The Video and Image pages' size controls on with the stored size, off with any other Fit.
  void ApplyFitToSizeControls();

  void RbtPrimaryClick();     // the three Screens buttons
  void RbtStoredSizeClick();  // the four Fit buttons
  void InfoPageChange();

 private:
  platform::TMediaPlayer* const MediaPlayer1;
};

}  // namespace brisolet

#pragma once
// TEffectsPage: the Effects page. The user picks the saver's effect and its parameters while the
// logo (QuorvelVlogo) moves in EffectsPanel, the panel that stands for the screen, paced by the
// dialog's EffectsTimer.

#include "designer/DesignerContext.h"
#include "motion/CircleMotion.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"

namespace brisolet {

namespace platform {
class TScrTimer;
}

class TEffectsPage : public TDesignerPage {
 public:
  TEffectsPage(TDesignerContext& context, platform::TScrTimer& timer);

  // The page's part of the dialog's fill from the working copy: the timer's interval and the bars.
  // The caller holds LoadingGuard; the radio buttons and the two check boxes are left alone.
  void FillControls();

  // Stops the preview and hides the logo; a design file's load reuses it.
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
  void ChkElipseClick();    // also the change of ScrCircle2ndDiameter
  void ChcToCenterClick();  // also the change of ScrCircleNr

  // The logo's motion, held for the dialog's whole life (a page change does not reset it). Both
  // motions write LogoPos, the logo's place in EffectsPanel. The circle's spiral flag and turn count
  // are the working copy's CircleCenterEnabled and CircleCenterNo themselves.
  motion::FloatMotion FloatMotion;
  motion::PreviewCircleMotion CircleMotion;
  motion::Position LogoPos;

 private:
  platform::TScrTimer* const EffectsTimer;
};

}  // namespace brisolet

/*
 * Builds one settings object whose numbers all differ from one another, so a test that compares it
 * after a round trip also notices two numeric fields that were swapped.
 */
#include "tests/support/UnusualDesign.h"

namespace brisolet::test_support {

design::SaverSettings UnusualDesign() {
  design::SaverSettings s;
  s.FileName = "/home/ann/My Videos/fish tank.avi";
  s.Vsize = 480;
  s.Hsize = 640;
  s.Pos = 5;
  s.Effect = 3;
  s.EffectSpeed = 250;
  s.HstepF = 7;
  s.VstepF = 9;
  s.CircleCenterNo = 4;
  s.DiaMeter = 120;
  s.DiaMeter1 = 80;
  s.CircleCenterEnabled = true;
  s.ElipseEnabled = true;
  s.VideoImage = false;
  s.ImageFile = "/home/ann/Pictures/sun set.bmp";
  s.ImageWidth = 300;
  s.ImageHeight = 200;
  return s;
}

}  // namespace brisolet::test_support

#pragma once
// A design in which every field differs from the designer defaults (SaverSettings{}) and from zero,
// with texts that hold spaces: a test that writes it and reads it back sees every field travel.

#include "design/SaverSettings.h"

namespace brisolet::test_support {

design::SaverSettings UnusualDesign();

}  // namespace brisolet::test_support

#pragma once
// TGeneralPage: the General page, the framework's panel of the screen-saver options (ScrGeneral).
// The framework links the panel with the dialog's ScrSettings and copies every change into it; the
// page's own handler has nothing left to do.

#include "designer/DesignerContext.h"

namespace brisolet {

class TGeneralPage : public TDesignerPage {
 public:
  explicit TGeneralPage(TDesignerContext& context);

  void ScrGeneralChange();
};

}  // namespace brisolet

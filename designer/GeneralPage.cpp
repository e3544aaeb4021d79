#include "designer/GeneralPage.h"

#include "platform/controls/Guard.h"
#include "platform/framework/ScrGeneral.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

TGeneralPage::TGeneralPage(TDesignerContext& context) : TDesignerPage(context) {
  connect(ui->ScrGeneral, &TScrGeneral::changed, this, [this] { Guard([this] { ScrGeneralChange(); }); });
}

void TGeneralPage::ScrGeneralChange() {
  // Nothing to do: the panel has already copied its values into ScrSettings.
}

}  // namespace brisolet

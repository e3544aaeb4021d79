#pragma once
// TConfigForm: the designer dialog. Its constructor reads the stored design into the working copy;
// OK stores it, Cancel discards it.

#include "design/SaverSettings.h"
#include "platform/Form.h"
#include "platform/ScrSettings.h"

class QPushButton;

namespace brisolet {

namespace platform {
class TScrControl;
class TScrMonitor;
}  // namespace platform

class TConfigForm : public platform::TScrDialog {
  Q_OBJECT

 public:
  explicit TConfigForm(platform::TApplication* owner);
  ~TConfigForm() override;

  platform::TScrControl* ScrControl;
  platform::TScrSettings ScrSettings;
  platform::TScrMonitor* InfoScrMonitor;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  void BtnOkClick();
};

extern TConfigForm* ConfigForm;
// The designer's working copy of the design.
extern design::SaverSettings WorkingCopy;

}  // namespace brisolet

#pragma once
// TSaverForm: the full-screen saver window. The framework shows it in saver mode, borderless over
// the primary screen; it reads its own copy of the settings when it is constructed.

#include "design/SaverSettings.h"
#include "platform/Form.h"
#include "platform/ScrTimer.h"

namespace brisolet {

class TSaverForm : public platform::TScrForm {
  Q_OBJECT

 public:
  explicit TSaverForm(platform::TApplication* owner);

  platform::TScrTimer* VideoTimer;
  platform::TScrTimer* ImageTimer;

  void FormShow();
  void VideoTimerTimer();
  void ImageTimerTimer();
};

// The form, once created (TApplication::CreateForm fills it).
extern TSaverForm* SaverForm;
// The saver's own copy of the settings, read once when the form is constructed.
extern design::SaverCopy SaverData;

}  // namespace brisolet

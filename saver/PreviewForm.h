#pragma once
// TPreviewForm: the small preview the framework runs inside a host's monitor picture and inside the
// designer's Information page.

#include "platform/Form.h"

namespace brisolet {

class TPreviewForm : public platform::TScrForm {
  Q_OBJECT

 public:
  explicit TPreviewForm(platform::TApplication* owner);

  void FormShow();
};

extern TPreviewForm* PreviewForm;

}  // namespace brisolet

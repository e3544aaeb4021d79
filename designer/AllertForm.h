#pragma once
// TAllertForm: the small alert a design load shows, modally, when a file is no design file. A plain
// form: the framework does not file it.

#include "platform/Form.h"

class QPushButton;

namespace brisolet {

class TAllertForm : public platform::TForm {
  Q_OBJECT

 public:
  explicit TAllertForm(platform::TApplication* owner);

  QPushButton* Button1;

  void Button1Click();
};

extern TAllertForm* AllertForm;

}  // namespace brisolet

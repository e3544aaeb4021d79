#pragma once
// TAllertForm: the small alert a design load shows, modally, when a file is no design file. A plain
// form, laid out by forms/AllertForm.ui: the framework does not file it. It stands at 207, 512 on
// the screen, 229 x 142 with its frame.

#include <memory>

#include "platform/framework/Form.h"

namespace Ui {
class AllertForm;
}

namespace brisolet {

class TAllertForm : public platform::TForm {
  Q_OBJECT

 public:
  explicit TAllertForm(platform::TApplication* owner);
  ~TAllertForm() override;

  // The controls of the form description, by their names (ui->Image1, ui->Button1, ...).
  std::unique_ptr<Ui::AllertForm> ui;

  // Closes the alert; shown modally, it ends with the cancel result.
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

// The one alert of the program, or null once it has gone with its application.
extern TAllertForm* AllertForm;

}  // namespace brisolet

#pragma once
// TAllertForm: the small alert a design load shows, modally, when a file is no design file. A plain
// form, laid out by forms/AllertForm.ui: the framework does not file it. It stands at 207, 512 on
// the screen, 229 x 142 with its frame: where a window manager draws a frame, the client area is
// what the frame leaves of that.

#include <QMargins>
#include <functional>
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

  // The frame's margins around the client area as the window system knows them now (none without a
  // window manager); a test puts a frame of its own in.
  std::function<QMargins()> FrameMargins;

 protected:
  bool event(QEvent* event) override;
  void MakeContents() override;

 private:
  // Gives the client area what the frame leaves of the outer size.
  void FitToFrame();
  // The margins the client area was last fitted to, once it has been.
  QMargins fittedTo_;
  bool fittedOnce_ = false;
  bool fittedToPaint_ = false;  // the first paint of this show has come
};

// The one alert of the program, or null once it has gone with its application.
extern TAllertForm* AllertForm;

}  // namespace brisolet

#include "designer/AllertForm.h"

#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

#include "platform/controls/ClassicStyle.h"
#include "ui_AllertForm.h"

namespace brisolet {

using namespace platform;

TAllertForm* AllertForm = nullptr;

namespace {
// The form's outer size, frame included.
constexpr int kOuterWidth = 229;
constexpr int kOuterHeight = 142;
}  // namespace

TAllertForm::TAllertForm(TApplication* owner) : TForm(owner), ui(std::make_unique<Ui::AllertForm>()) {
  ui->setupUi(this);
  ApplyClassicStyle(this);
  // A window's position is that of its frame.
  move(207, 512);
  BindButton(ui->Button1, mrNone, [this] { Button1Click(); });
}

TAllertForm::~TAllertForm() {
  if (AllertForm == this) AllertForm = nullptr;
}

void TAllertForm::Button1Click() { close(); }

void TAllertForm::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  // The client area is what is left of the outer size inside the frame, once the window manager
  // has told us how wide its frame is; without one the frame is nothing.
  if (const QWindow* window = windowHandle()) {
    const QMargins frame = window->frameMargins();
    const QSize client(kOuterWidth - frame.left() - frame.right(),
                       kOuterHeight - frame.top() - frame.bottom());
    if (client != size()) resize(client);
  }
}

}  // namespace brisolet

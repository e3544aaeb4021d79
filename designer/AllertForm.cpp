#include "designer/AllertForm.h"

#include <QEvent>
#include <QPushButton>
#include <QWindow>

#include "platform/controls/ClassicStyle.h"
#include "platform/framework/ScrControl.h"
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
  FrameMargins = [this] {
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
  };
  // Only the designer shows the alert: a run that shows the saver's window leaves it unmade.
  if (owner == nullptr || !TScrControl::PresentsSaverWindow(*owner)) EnsureContents();
}

void TAllertForm::MakeContents() {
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

bool TAllertForm::event(QEvent* event) {
  const bool handled = TForm::event(event);
  // On X11 the frame is known only once the window manager has taken the window in, after the
  // show: it reparents the window into its frame, sets the frame's extents and moves the client
  // area inside it, which reaches the form as a move. Each of these events fits the client area
  // again when the frame has changed; a size the user gives the form by its sizeable border
  // stays, since the frame does not change with it. Nothing is fitted at the show itself: until
  // the window manager has the window again, a window shown once before has no frame, and a size
  // set then would also lose the window's place.
  switch (event->type()) {
    case QEvent::Hide:
      fittedToPaint_ = false;
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
      if (isVisible() && fittedToPaint_) FitToFrame();
      break;
    case QEvent::Paint:
      // The first paint of a show comes once the window is on the screen, in its frame; shown
      // again in the same place, the window gets no move to tell.
      if (!fittedToPaint_) {
        fittedToPaint_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (isVisible()) FitToFrame();
            },
            Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return handled;
}

void TAllertForm::FitToFrame() {
  const QMargins frame = FrameMargins ? FrameMargins() : QMargins();
  if (fittedOnce_ && frame == fittedTo_) return;
  fittedTo_ = frame;
  fittedOnce_ = true;
  const QSize client(kOuterWidth - frame.left() - frame.right(), kOuterHeight - frame.top() - frame.bottom());
  if (client != size()) resize(client);
}

}  // namespace brisolet

#include "platform/framework/Form.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QPointer>
#include <QShowEvent>
#include <utility>

#include "platform/controls/Guard.h"

namespace brisolet::platform {

TForm::TForm(TApplication* owner) : QDialog(nullptr), owner_(owner) {}

int TForm::ShowModal() {
  modalResult_ = mrNone;
  // As QDialog::exec does, with a loop of the form's own: a form may be closed inside its own show
  // already (input that a waiting Open let through to OnShow's handler), and then no loop runs;
  // exec() would start its loop after the close and never end it.
  const bool wasShowModal = testAttribute(Qt::WA_ShowModal);
  setAttribute(Qt::WA_ShowModal, true);
  setResult(0);
  show();
  if (isVisible()) {
    QPointer<TForm> guard(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!guard) return mrCancel;
    modalLoop_ = nullptr;
  }
  setAttribute(Qt::WA_ShowModal, wasShowModal);
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (result == mrNone || handlerDepth_ > 0 || closeQueued_) return;
  // Not from one of our handlers: close once the current event has been handled.
  closeQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        closeQueued_ = false;
        CloseIfResult();
      },
      Qt::QueuedConnection);
}

void TForm::CloseIfResult() {
  if (modalResult_ != mrNone && isVisible()) done(modalResult_);
}

void TForm::BindButton(QAbstractButton* button, int modalResult, std::function<void()> onClick) {
  connect(button, &QAbstractButton::clicked, this, [this, modalResult, onClick = std::move(onClick)] {
    if (modalResult != mrNone) modalResult_ = modalResult;
    ++handlerDepth_;
    if (onClick) Guard(onClick);
    --handlerDepth_;
    if (handlerDepth_ == 0) CloseIfResult();
  });
}

void TForm::reject() { done(mrCancel); }
void TForm::accept() { done(mrOk); }

void TForm::done(int result) {
  modalResult_ = result;
  QDialog::done(result);
}

namespace {

// Qt sends a widget a show event whenever it becomes visible, also when only its parent was hidden
// and shown (a page of a tab widget); the form's own show is the first show event after it was
// hidden itself. Inside the form's own setVisible the show event comes before the window is shown:
// OnShow then waits for the end of setVisible (EndOwnShow).
void RunOwnShow(QShowEvent* event, TOwnShow& show, const std::function<void()>& onShow) {
  if (event->spontaneous() || !show.due) return;
  show.due = false;
  if (show.showing) {
    show.pending = true;
    return;
  }
  if (onShow) GuardLater(onShow);
}

// Shows the form as QWidget::setVisible(true) does (`visible`), then runs OnShow if it is due.
template <class Show>
void ShowThenRunOwnShow(TOwnShow& show, const std::function<void()>& onShow, Show&& setVisible) {
  const bool outer = !show.showing;
  show.showing = true;
  setVisible();
  if (!outer) return;
  show.showing = false;
  if (!std::exchange(show.pending, false)) return;
  if (onShow) GuardLater(onShow);
}

}  // namespace

void TForm::setVisible(bool visible) {
  if (visible) EnsureContents();
  if (!visible) {
    show_.due = true;
    QDialog::setVisible(false);
    if (modalLoop_) modalLoop_->exit();
    return;
  }
  ShowThenRunOwnShow(show_, OnShow, [this] { QDialog::setVisible(true); });
}

void TForm::EnsureContents() {
  if (contentsMade_) return;
  contentsMade_ = true;
  MakeContents();
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunOwnShow(event, show_, OnShow);
}

void ConnectClick(QAbstractButton* button, std::function<void()> onClick) {
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [onClick = std::move(onClick)] { Guard(onClick); });
}

TScrForm::TScrForm(TApplication* owner) : QWidget(nullptr), owner_(owner) {}

void TScrForm::setVisible(bool visible) {
  if (!visible) {
    show_.due = true;
    QWidget::setVisible(false);
    return;
  }
  ShowThenRunOwnShow(show_, OnShow, [this] { QWidget::setVisible(true); });
}

void TScrForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunOwnShow(event, show_, OnShow);
}

TScrDialog::TScrDialog(TApplication* owner) : TForm(owner) {}

}  // namespace brisolet::platform

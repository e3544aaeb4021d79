/*
 * Turns the running total from FramesCounted into a rate: each tick of the timer divides the
 * frames since the last tick by the time that really passed, then sizes, places and shows the
 * label. Between ticks only a resize of the saver moves it.
 */
#include "platform/framework/FpsMeter.h"

#include <QEvent>
#include <QPalette>

#include "platform/controls/FrameCount.h"

namespace brisolet::platform {

FpsMeter::FpsMeter(QWidget* saver) : saver_(saver) {
  label_ = new QLabel(saver);
  label_->setObjectName(QStringLiteral("FpsMeter"));
  label_->setAttribute(Qt::WA_NativeWindow);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setAutoFillBackground(true);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(pal);
  label_->setContentsMargins(4, 2, 4, 2);
  label_->hide();
  saver->installEventFilter(this);
  frames_ = FramesCounted();
  clock_.start();
  connect(&timer_, &QTimer::timeout, this, &FpsMeter::Update);
  timer_.start(1000);
}

// The label is the saver's child and may have gone with it; the QPointer is then null and the
// delete does nothing.
FpsMeter::~FpsMeter() { delete label_.data(); }

QString FpsMeter::Text() const { return label_ ? label_->text() : QString(); }

// 50 frames in 2000 ms give 1000 * 50 / 2000, "FPS: 25.0"; a time of zero gives 0.0 instead of a
// division by zero.
QString FpsMeter::Figure(std::uint64_t frames, std::int64_t milliseconds) {
  const double perSecond =
      milliseconds > 0 ? 1000.0 * static_cast<double>(frames) / static_cast<double>(milliseconds) : 0.0;
  return QStringLiteral("FPS: %1").arg(perSecond, 0, 'f', 1);
}

bool FpsMeter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == saver_ && event->type() == QEvent::Resize) Place();
  return false;
}

void FpsMeter::Update() {
  if (!label_) return;
  const std::uint64_t now = FramesCounted();
  label_->setText(Figure(now - frames_, clock_.restart()));
  frames_ = now;
  // The size comes before Place, which reads the label's height.
  label_->adjustSize();
  Place();
  label_->show();
  label_->raise();
}

void FpsMeter::Place() {
  if (!label_ || !saver_) return;
  label_->move(0, saver_->height() - label_->height());
}

}  // namespace brisolet::platform

#include "platform/media/VideoView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "platform/os/XDirectPut.h"

namespace brisolet::platform {

VideoView::VideoView(QWidget* parent) : QWidget(parent), screen_(this) {
  // Every paint covers the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The picture is no control: clicks and the mouse go to the window beneath, as they would go to
  // the display window itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView() = default;

void VideoView::SetDirectToScreen(bool on) {
  directWanted_ = on;
  // The display window moves the view with it (the saver's moving panel).
  if (parentWidget()) {
    if (on)
      parentWidget()->installEventFilter(this);
    else
      parentWidget()->removeEventFilter(this);
  }
  if (!on) {
    screen_.Close();
    putDirectly_ = false;
  }
}

void VideoView::FrameChanged() {
  // Straight onto the screen where it may; else converted by the next paint, so that only the frame
  // that is actually painted costs it.
  putDirectly_ = Frame() && PutStraightOn();
  if (!putDirectly_) {
    putFrame_ = nullptr;
    update();
  }
}

bool VideoView::LendPicture(QSize shown, const QRect& part, QImage& target, QPoint at) const {
  return CopyFromCanvas(shown, part, target, at);
}

bool VideoView::CopyFromCanvas(QSize shown, const QRect& part, QImage& target, QPoint at) const {
  if (!putDirectly_ || !Frame() || Frame().get() != putFrame_ || size() != putSize_ || shown != putSize_ ||
      !putPart_.contains(part))
    return false;
  const DirectPut* direct = screen_.Direct();
  const QImage* canvas = direct ? direct->LastCanvas() : nullptr;
  if (!canvas || canvas->size() != putPart_.size() || canvas->format() != QImage::Format_RGB32) return false;
  const QImage::Format format = target.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (!QRect(QPoint(), target.size()).contains(QRect(at, part.size()))) return false;
  const QPoint from = part.topLeft() - putPart_.topLeft();
  const std::size_t rowBytes = std::size_t(part.width()) * 4;
  uchar* bits = target.bits();
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(bits + std::ptrdiff_t(at.y() + y) * target.bytesPerLine() + std::ptrdiff_t(at.x()) * 4,
                canvas->constScanLine(from.y() + y) + std::ptrdiff_t(from.x()) * 4, rowBytes);
  return true;
}

QRect VideoView::VisiblePart() const {
  // The view may stand far larger than its window (a stored size of 100000 x 100000): only what lies
  // on the window, and within every widget between, can be seen.
  QRect visible = rect();
  for (const QWidget* widget = this; widget->parentWidget() && !widget->isWindow();
       widget = widget->parentWidget()) {
    const QWidget* parent = widget->parentWidget();
    visible &= QRect(mapFrom(parent, QPoint(0, 0)), parent->size());
  }
  return visible;
}

bool VideoView::PutStraightOn() {
  if (!directWanted_ || !isVisible() || width() <= 0 || height() <= 0) return false;
  const QRect visible = VisiblePart();
  if (visible.isEmpty() || !screen_.Open(visible.size())) return false;
  QImage& canvas = screen_.Canvas(visible.size());
  // A canvas that cannot be had (no memory for it): the picture goes through the paint, which
  // draws only what is seen.
  if (canvas.isNull() || canvas.size() != visible.size()) return false;
  // The frame is converted a few rows at a time straight into the canvas; it stays the view's, and
  // is converted again only if Qt paints the view (a move, an exposure).
  putFrame_ = nullptr;
  if (!TakeFromOthers(size(), visible, canvas, QPoint(0, 0)) &&
      !ConvertFrame(size(), visible, canvas, QPoint(0, 0)))
    return false;
  // When the window went away or was replaced, a new connection is tried with the next picture,
  // and this one is painted through Qt.
  if (!screen_.PutCanvas(QRect(QPoint(), visible.size()), visible.topLeft())) return false;
  putFrame_ = Frame().get();
  putSize_ = size();
  putPart_ = visible;
  return true;
}

void VideoView::SettleDirectPuts() {
  if (DirectPut* direct = screen_.Direct()) direct->Sync();
}

// The pictures put straight on travel on a connection of their own, so the server may carry out
// one sent just before the view (or the display window that carries it) moves, shrinks or hides
// after Qt's own paint of what lies beneath its old place, leaving a piece of old picture that
// nothing paints over again. Qt paints that place later, from the event loop: the puts are waited
// for first.
static bool MovesOrHides(const QEvent* event) {
  const QEvent::Type type = event->type();
  return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide;
}

bool VideoView::event(QEvent* event) {
  if (MovesOrHides(event)) SettleDirectPuts();
  if (directWanted_ && parentWidget()) {
    if (event->type() == QEvent::ParentAboutToChange) parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange) parentWidget()->installEventFilter(this);
  }
  return QWidget::event(event);
}

bool VideoView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && MovesOrHides(event)) SettleDirectPuts();
  return QWidget::eventFilter(watched, event);
}

bool VideoView::ConvertStraightIn(QPainter& painter, const QRect& area) {
  // With the raster engine the widget paints into the window's backing store, an image: the frame
  // is converted straight into it, so no picture of the widget's size is written and then copied
  // (each costs about as much as the conversion). Only where Qt would let the paint reach.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
      format != QImage::Format_ARGB32)
    return false;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || target->devicePixelRatio() != 1.0) return false;
  const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
  QRegion region(area.translated(origin) & target->rect());
  const QRegion clip = engine->systemClip();
  if (!clip.isEmpty()) region &= clip;
  for (const QRect& rect : region) {
    const QRect part = rect.translated(-origin) & this->rect();
    if (part.isEmpty()) continue;
    // A repaint of the picture put straight on (the view moved) copies it; else the frame is
    // converted.
    if (!CopyFromCanvas(size(), part, *target, part.topLeft() + origin) &&
        !ConvertFrame(size(), part, *target, part.topLeft() + origin))
      painter.fillRect(part, Qt::black);
  }
  return true;
}

void VideoView::PutAgain() {
  QWidget* top = window();
  if (!top->testAttribute(Qt::WA_PaintOnScreen) || !Frame() || PutStraightOn()) return;
  // No direct put to be had here after all: the window goes back to Qt's paint.
  top->setAttribute(Qt::WA_PaintOnScreen, false);
  top->setAttribute(Qt::WA_NoSystemBackground, false);
  top->update();
}

QPaintEngine* VideoView::paintEngine() const {
  return window()->testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void VideoView::paintEvent(QPaintEvent* event) {
  // A window that paints nothing through Qt has no backing store to paint into.
  if (window()->testAttribute(Qt::WA_PaintOnScreen)) return PutAgain();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (!Frame()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  if (ConvertStraightIn(painter, event->rect())) return;
  // Only the part asked for, and seen: a view far larger than its window costs no more than that.
  const QRect area = event->rect() & VisiblePart();
  if (area.isEmpty()) return;
  QImage part(area.size(), QImage::Format_RGB32);
  if (part.isNull() || (!CopyFromCanvas(size(), area, part, QPoint(0, 0)) &&
                        !ConvertFrame(size(), area, part, QPoint(0, 0)))) {
    painter.fillRect(area, Qt::black);
    return;
  }
  painter.drawImage(area.topLeft(), part);
}

}  // namespace brisolet::platform

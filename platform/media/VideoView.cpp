#include "platform/media/VideoView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "platform/controls/FrameCount.h"
#include "platform/media/MediaPlayerBackend.h"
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

void VideoView::SetFrame(std::shared_ptr<const TVideoFrame> frame, bool keepAsFirst) {
  if (!frame) return;
  // A first frame replaced before it was painted is converted now, or it would not be kept.
  if (pending_ && pendingIsFirst_) ConvertPending();
  frameSize_ = frame->Size();
  pending_ = std::move(frame);
  pendingIsFirst_ = keepAsFirst;
  CountFrame();
  ShowPicture();
}

bool VideoView::ShowFirstFrame() {
  if (firstImage_.isNull()) return false;
  pending_.reset();
  pendingIsFirst_ = false;
  image_ = firstImage_;
  frameSize_ = image_.size();
  CountFrame();
  ShowPicture();
  return true;
}

void VideoView::Clear() {
  pending_.reset();
  pendingIsFirst_ = false;
  image_ = QImage();
  firstImage_ = QImage();
  frameSize_ = QSize();
  update();
}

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

void VideoView::ShowPicture() {
  putDirectly_ = PutStraightOn();
  if (!putDirectly_) update();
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
  // A frame is converted a few rows at a time straight into the canvas, widened or narrowed or at its
  // own size; the frame stays pending, and is turned into the view's own picture only if Qt paints
  // the view (a move, an exposure). A first frame to keep takes the long way, as its picture is kept,
  // and so does a view of which only a part is seen.
  if (pending_ && !pendingIsFirst_ && visible == rect() &&
      (pending_->Size() != size() ? pending_->StretchInto(canvas) : pending_->ConvertInto(canvas)))
    return PutCanvasOrDrop(visible);
  // Converted now: the picture goes out at once instead of at the next paint.
  if (pending_) ConvertPending();
  if (image_.isNull()) return false;
  if (image_.size() == size()) {
    for (int y = 0; y < visible.height(); ++y)
      std::memcpy(canvas.scanLine(y),
                  image_.constScanLine(visible.top() + y) + std::size_t(visible.left()) * 4,
                  std::size_t(visible.width()) * 4);
  } else {
    if (tableFor_ != std::pair{image_.size(), size()}) PrepareStretch();
    StretchRect(canvas, -visible.topLeft(), visible);
  }
  return PutCanvasOrDrop(visible);
}

bool VideoView::PutCanvasOrDrop(const QRect& visible) {
  // When the window went away or was replaced, a new connection is tried with the next picture,
  // and this one is painted through Qt.
  return screen_.PutCanvas(QRect(QPoint(), visible.size()), visible.topLeft());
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

void VideoView::ConvertPending() {
  // Into the same buffer each time while the frame size stays; a buffer shared with the kept first
  // frame is not written over.
  const QSize size = pending_->Size();
  if (image_.size() != size || image_.format() != QImage::Format_RGB32 || !image_.isDetached())
    image_ = QImage(size, QImage::Format_RGB32);
  if (!pending_->ConvertInto(image_)) image_ = pending_->ToImage().convertToFormat(QImage::Format_RGB32);
  pending_.reset();
  ++converted_;
  if (pendingIsFirst_) firstImage_ = image_;
  pendingIsFirst_ = false;
}

void VideoView::PrepareStretch() {
  // Nearest pixel, sampled at the centres: the picture of Qt's unsmoothed stretching paint.
  const int width = this->width(), height = this->height();
  columns_.resize(std::size_t(width));
  for (int x = 0; x < width; ++x)
    columns_[std::size_t(x)] = int((qint64(2 * x + 1) * image_.width()) / (qint64(2) * width));
  rows_.resize(std::size_t(height));
  for (int y = 0; y < height; ++y)
    rows_[std::size_t(y)] = int((qint64(2 * y + 1) * image_.height()) / (qint64(2) * height));
  tableFor_ = {image_.size(), size()};
}

void VideoView::StretchRect(QImage& target, QPoint origin, const QRect& area) const {
  // `area` in widget coordinates; `origin` is where the widget's (0, 0) is in `target`.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* out = reinterpret_cast<quint32*>(target.scanLine(y + origin.y())) + origin.x();
    const auto* in = reinterpret_cast<const quint32*>(image_.constScanLine(rows_[std::size_t(y)]));
    for (int x = area.left(); x <= area.right(); ++x) out[x] = in[columns_[std::size_t(x)]];
  }
}

bool VideoView::StretchStraightIn(QPainter& painter, const QRect& area) {
  // With the raster engine the widget paints into the window's backing store, an image: the frame
  // is stretched straight into it, so no picture of the widget's size is written and then copied
  // (each costs about as much as the stretch). Only where Qt would let the paint reach.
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
  if (tableFor_ != std::pair{image_.size(), size()}) PrepareStretch();
  for (const QRect& rect : region) StretchRect(*target, origin, rect.translated(-origin) & this->rect());
  return true;
}

void VideoView::paintEvent(QPaintEvent* event) {
  // Converted here rather than on arrival: only the frame that is actually painted costs it.
  if (pending_) ConvertPending();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (image_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  if (image_.size() == size()) {
    painter.drawImage(event->rect().topLeft(), image_, event->rect());
    return;
  }
  if (StretchStraightIn(painter, event->rect())) return;
  // Only the part asked for, and seen: a view far larger than its window costs no more than that.
  const QRect area = event->rect() & VisiblePart();
  if (area.isEmpty()) return;
  if (tableFor_ != std::pair{image_.size(), size()}) PrepareStretch();
  QImage part(area.size(), QImage::Format_RGB32);
  if (part.isNull()) {
    painter.fillRect(area, Qt::black);
    return;
  }
  StretchRect(part, -area.topLeft(), area);
  painter.drawImage(area.topLeft(), part);
}

}  // namespace brisolet::platform

#include "saver/ImageCanvas.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "platform/controls/FrameCount.h"

namespace brisolet {

namespace {

// Pictures of up to this many pixels at their display size are stretched once, at show time. Only a
// hand-edited store holds larger sizes; such a picture is stretched on every tick, and only where it
// reaches the screen, so that no copy of that size is ever made.
constexpr std::int64_t kMaxStretchedPixels = std::int64_t{16} * 1024 * 1024;

// Copies the rectangle `from` of `src` to `at` in `dst`, row by row; both hold 32-bit pixels and
// `from` lies inside `src`, its copy inside `dst`.
void CopyRows(QImage& dst, QPoint at, const QImage& src, const QRect& from) {
  if (from.isEmpty()) return;
  const std::size_t bytes = static_cast<std::size_t>(from.width()) * 4;
  const qsizetype dstStride = dst.bytesPerLine();
  const qsizetype srcStride = src.bytesPerLine();
  uchar* d = dst.bits() + at.y() * dstStride + at.x() * 4;
  const uchar* s = src.constBits() + from.y() * srcStride + from.x() * 4;
  for (int row = 0; row < from.height(); ++row, d += dstStride, s += srcStride) std::memcpy(d, s, bytes);
}

// A tick whose composition is the one on the screen still puts it again after this many ticks in a
// row, in case the screen lost it in a way no event told of.
constexpr int kRefreshTicks = 20;

bool operator==(const ImageCanvas::Composition& a, const ImageCanvas::Composition& b) {
  return a.erase == b.erase && a.picture == b.picture && a.drawn == b.drawn;
}

}  // namespace

class ImageCanvas::WindowWatch : public QObject {
 public:
  WindowWatch(QWindow* window, ImageCanvas& canvas) : window_(window), canvas_(canvas) {
    window->installEventFilter(this);
  }
  const QWindow* Window() const { return window_.data(); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Expose:
      case QEvent::UpdateRequest:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        canvas_.Touched();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QPointer<QWindow> window_;
  ImageCanvas& canvas_;
};

ImageCanvas::ImageCanvas(QWidget* surface, const QImage& snapshot)
    : surface_(surface), snapshot_(snapshot), screen_(surface) {}

ImageCanvas::~ImageCanvas() = default;

void ImageCanvas::SetPicture(const QImage& loaded, std::int64_t w, std::int64_t h) {
  // A stretching copy into a rectangle of negative extent mirrors the picture along that axis.
  picture_ = loaded.mirrored(w < 0, h < 0).convertToFormat(kPixelFormat);
  stretched_ = QImage();
  const std::int64_t absW = w < 0 ? -w : w;
  const std::int64_t absH = h < 0 ? -h : h;
  if (absW == 0 || absH == 0 || absW * absH > kMaxStretchedPixels) return;
  // A plain pixel stretch, the platform's default kind.
  stretched_ = picture_.scaled(static_cast<int>(absW), static_cast<int>(absH), Qt::IgnoreAspectRatio,
                               Qt::FastTransformation);
  if (stretched_.format() != kPixelFormat) stretched_ = stretched_.convertToFormat(kPixelFormat);
}

void ImageCanvas::OpenDirect(QSize largest) {
  if (!screen_.Direct())
    screen_.Open(largest);
  else if (!largest.isEmpty())
    screen_.Direct()->Reserve(largest);
}

void ImageCanvas::SnapshotTaken() {
  kept_ = false;
  uniform_ = false;
  if (snapshot_.isNull() || snapshot_.format() != kPixelFormat) return;
  const QRgb empty = Empty().rgb();
  for (int y = 0; y < snapshot_.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(snapshot_.constScanLine(y));
    for (int x = 0; x < snapshot_.width(); ++x)
      if (row[x] != empty) return;
  }
  uniform_ = true;
}

void ImageCanvas::Draw(const Composition& tick) {
  platform::CountFrame();
  latest_ = tick;
  hasLatest_ = true;
  // Only R goes to the screen. A rectangle wholly off the window changes nothing there.
  if (tick.erase.isEmpty()) return;
  if (screen_.Direct()) {
    // Straight onto the window, after what waited for it. A window that is not on the screen is
    // not drawn on: its compositions wait, and follow the system's paint when it comes (back).
    if (!OnScreen()) return Queue(tick);
    if (StillShown(tick)) return;
    if (PutPending()) {
      if (PutDirect(tick)) return;
      // The window takes no more puts: from now on the ticks go through the paint.
      Dropped();
    }
  }
  Queue(tick);
  surface_->update(tick.erase);
}

void ImageCanvas::Queue(const Composition& tick) {
  // A window that is not being painted (hidden by its host) keeps only the latest compositions;
  // the older rectangles are restored when it is painted again.
  constexpr std::size_t kMaxPending = 64;
  if (pending_.size() >= kMaxPending) {
    lost_ += pending_.front().erase;
    pending_.erase(pending_.begin());
  }
  pending_.push_back(tick);
}

bool ImageCanvas::OnScreen() const {
  const QWindow* window = surface_->window()->windowHandle();
  return window != nullptr && window->isExposed() && surface_->isVisible();
}

bool ImageCanvas::StillShown(const Composition& tick) {
  QWindow* window = surface_->window()->windowHandle();
  if (!watch_ || watch_->Window() != window) {
    watch_ = window != nullptr ? std::make_unique<WindowWatch>(window, *this) : nullptr;
    Touched();
  }
  const bool still = kept_ && keptOnScreen_ && !systemPainted_ && pending_.empty() && lost_.isEmpty() &&
                     keptOn_ == screen_.Direct() && keptOn_->Puts() == keptPuts_ && tick == keptShown_ &&
                     stillShownTicks_ < kRefreshTicks;
  stillShownTicks_ = still ? stillShownTicks_ + 1 : 0;
  return still;
}

void ImageCanvas::Touched() {
  windowTouched_ = true;
  keptOnScreen_ = false;
}

bool ImageCanvas::PutPending() {
  if (!screen_.Direct() || !OnScreen()) return true;
  // The system's paint (or a flush of its backing store) travels on Qt's own connection to the
  // server; what is put here must land over it, not under it.
  if (systemPainted_ || windowTouched_) screen_.Direct()->SyncToolkit();
  systemPainted_ = false;
  windowTouched_ = false;
  bool put = true;
  for (auto rect = lost_.begin(); put && rect != lost_.end(); ++rect)
    put = PutDirect(Composition{*rect, QRect(), false});
  if (put) lost_ = QRegion();
  for (auto tick = pending_.begin(); put && tick != pending_.end(); ++tick) put = PutDirect(*tick);
  if (!put) {
    Dropped();
    return false;
  }
  pending_.clear();
  return true;
}

void ImageCanvas::Dropped() {
  screen_.Close();
  // What still waits goes with the next paint, in its order.
  for (const Composition& tick : pending_) surface_->update(tick.erase);
  surface_->update(lost_);
}

bool ImageCanvas::PutKept(const Composition& tick, bool& put) {
  if (!uniform_ || !tick.drawn || stretched_.isNull() || tick.picture.size() != stretched_.size())
    return false;
  const QRect& r = tick.erase;
  const QRect& p = tick.picture;
  // How far R reaches beyond the picture: the border the kept picture needs.
  const int margin =
      std::max({p.left() - r.left(), p.top() - r.top(), r.right() - p.right(), r.bottom() - p.bottom(), 0});
  const platform::DirectPut* direct = screen_.Direct();
  const bool reuse = kept_ && keptOn_ == direct && direct->Puts() == keptPuts_ && margin <= keptMargin_;
  const int border = reuse ? keptMargin_ : margin;
  const QRect whole = p.adjusted(-border, -border, border, border);
  // Kept no larger than the window (the stretched picture may be far larger than the screen).
  const QSize window = surface_->size();
  if (!reuse && std::int64_t{whole.width()} * whole.height() > std::int64_t{window.width()} * window.height())
    return false;
  kept_ = false;
  keptOnScreen_ = false;
  if (!reuse) {
    QImage& canvas = screen_.Canvas(whole.size());
    canvas.fill(Empty());
    CopyRows(canvas, QPoint(border, border), stretched_, stretched_.rect());
  }
  put = screen_.PutCanvas(r.translated(-whole.topLeft()), r.topLeft());
  if (!put) return true;
  kept_ = true;
  keptOnScreen_ = true;
  keptShown_ = tick;
  keptOn_ = screen_.Direct();
  keptPuts_ = keptOn_->Puts();
  keptMargin_ = border;
  return true;
}

bool ImageCanvas::PutDirect(const Composition& tick) {
  bool put = false;
  if (PutKept(tick, put)) return put;
  kept_ = false;
  keptOnScreen_ = false;
  const QRect& r = tick.erase;
  const QPoint origin = r.topLeft();
  return screen_.Put(r.size(), origin, [&](QImage& canvas) {
    // Where the picture covers R, restoring first would only be painted over.
    const bool picture = tick.drawn && (!stretched_.isNull() || !picture_.isNull());
    const QRect inner = picture ? tick.picture & r : QRect();
    auto restore = [&](const QRect& rect) {
      if (rect.isEmpty()) return;
      const QRect part = rect & snapshot_.rect();
      if (part != rect) {
        // Beyond the snapshot (a window grown since) lies the empty window.
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect.translated(-origin), Empty());
      }
      CopyRows(canvas, part.topLeft() - origin, snapshot_, part);
    };
    if (inner.isEmpty()) {
      restore(r);
    } else {
      restore(QRect(r.left(), r.top(), r.width(), inner.top() - r.top()));
      restore(QRect(r.left(), inner.bottom() + 1, r.width(), r.bottom() - inner.bottom()));
      restore(QRect(r.left(), inner.top(), inner.left() - r.left(), inner.height()));
      restore(QRect(inner.right() + 1, inner.top(), r.right() - inner.right(), inner.height()));
      if (!stretched_.isNull()) {
        CopyRows(canvas, inner.topLeft() - origin, stretched_, inner.translated(-tick.picture.topLeft()));
      } else {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(-origin);
        DrawPicture(painter, tick.picture, r);
      }
    }
    return true;
  });
}

void ImageCanvas::Paint(QPaintEvent* event) {
  QPainter painter(surface_);
  // Plain source copies: nothing is blended.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  QBackingStore* store = surface_->backingStore();
  const bool toScreen = store != nullptr && painter.paintEngine() != nullptr &&
                        painter.paintEngine()->paintDevice() == store->paintDevice();
  if (!toScreen) {
    // A grab of the window: what the screen shows, as far as it is known without a copy of it.
    PaintEmpty(painter, event->region());
    if (hasLatest_ && latest_.drawn) DrawPicture(painter, latest_.picture, event->rect());
    return;
  }
  if (screen_.Direct()) {
    // The ticks put their rectangles themselves, so every paint is one by the system: the empty
    // window. Compositions that waited for the window follow it at once, over it.
    PaintEmpty(painter, event->region());
    systemPainted_ = true;
    keptOnScreen_ = false;
    if (!pending_.empty() || !lost_.isEmpty()) QTimer::singleShot(0, surface_, [this] { PutPending(); });
    return;
  }

  // What the ticks did not ask for is a repaint by the system: the empty window.
  QRegion empty = event->region();
  for (const Composition& tick : pending_) empty -= tick.erase;
  empty -= lost_;
  PaintEmpty(painter, empty);
  Restore(painter, lost_);
  lost_ = QRegion();
  // The ticks in their order, each within its own R, as if each had been copied to the screen on
  // its own.
  for (const Composition& tick : pending_) {
    QRegion erase(tick.erase);
    // Where the picture will cover R, restoring first would only be painted over.
    if (tick.drawn && (!stretched_.isNull() || !picture_.isNull())) erase -= tick.picture;
    Restore(painter, erase);
    if (tick.drawn) DrawPicture(painter, tick.picture, tick.erase);
  }
  pending_.clear();
}

QColor ImageCanvas::Empty() const { return surface_->palette().color(QPalette::Window); }

void ImageCanvas::PaintEmpty(QPainter& painter, const QRegion& region) const {
  const QColor colour = Empty();
  for (const QRect& rect : region) painter.fillRect(rect, colour);
}

void ImageCanvas::Restore(QPainter& painter, const QRegion& region) const {
  const QRect snapshot = snapshot_.rect();
  for (const QRect& rect : region) {
    const QRect part = rect & snapshot;
    if (!part.isEmpty()) painter.drawImage(part.topLeft(), snapshot_, part);
    // Beyond the snapshot (a window grown since) lies the empty window.
    for (const QRect& rest : QRegion(rect) - QRegion(part)) painter.fillRect(rest, Empty());
  }
}

void ImageCanvas::DrawPicture(QPainter& painter, const QRect& picture, const QRect& within) const {
  const QRect visible = picture & within & surface_->rect();
  if (visible.isEmpty()) return;
  if (!stretched_.isNull()) {
    painter.drawImage(visible.topLeft(), stretched_, visible.translated(-picture.topLeft()));
  } else if (!picture_.isNull()) {
    painter.save();
    painter.setClipRect(visible);
    painter.drawImage(QRectF(picture), picture_);
    painter.restore();
  }
}

}  // namespace brisolet

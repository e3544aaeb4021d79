#include "saver/SaverForm.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <utility>

#include "design/SettingsStore.h"
#include "motion/EffectStep.h"
#include "motion/Placement.h"
#include "platform/framework/Application.h"
#include "platform/controls/Picture.h"
#include "platform/media/VideoView.h"

namespace brisolet {

using namespace platform;

TSaverForm* SaverForm = nullptr;

namespace {

// How far the erase rectangle reaches beyond the picture on every side.
constexpr std::int64_t kMargin = 10;

// Pictures of up to this many pixels at their display size are stretched once, at show time. Only a
// hand-edited store holds larger sizes; such a picture is stretched on every tick, and only where it
// reaches the screen, so that no copy of that size is ever made.
constexpr std::int64_t kMaxStretchedPixels = std::int64_t{16} * 1024 * 1024;

// The pixel format of the snapshot and of the stretched picture: that of the window's backing
// store, so that every copy of a tick is a plain copy of rows.
constexpr QImage::Format kPixelFormat = QImage::Format_RGB32;

// Positions and sizes from the store are not validated; they are kept inside a range in which Qt's
// rectangle arithmetic cannot overflow. Anything that far out is off the screen either way.
constexpr std::int64_t kCoordLimit = std::int64_t{1} << 29;
int Coord(std::int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// The rectangle (left, top) to (right, bottom), right and bottom exclusive, normalized: a negative
// extent spans the same pixels the other way round.
QRect Span(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int l = Coord(left);
  const int t = Coord(top);
  return {l, t, Coord(right) - l, Coord(bottom) - t};
}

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

}  // namespace

TSaverForm::TSaverForm(TApplication* owner)
    : TScrForm(owner),
      MediaPlayer1(new TMediaPlayer(this)),
      SaverMovePanel(new TPanel(this)),
      VideoTimer(new TScrTimer(this)),
      ImageS(new TImage(SaverMovePanel)),
      ImageTimer(new TScrTimer(this)),
      ShowBox(new TPaintBox(this)) {
  // The form as its description stores it: black, 296 x 200 until the framework sizes it.
  setWindowTitle(QStringLiteral("SaverForm"));
  resize(296, 200);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  MediaPlayer1->SetEnabled(false);
  MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };

  SaverMovePanel->setObjectName(QStringLiteral("SaverMovePanel"));
  SaverMovePanel->setBevel(false);
  SaverMovePanel->resize(89, 81);
  SaverMovePanel->hide();

  VideoTimer->setObjectName(QStringLiteral("VideoTimer"));
  VideoTimer->SetEnabled(false);
  VideoTimer->SetOnTimer([this] { VideoTimerTimer(); });

  ImageS->setObjectName(QStringLiteral("ImageS"));
  ImageS->setAutoSize(true);
  ImageS->setStretch(false);
  ImageS->hide();

  ImageTimer->setObjectName(QStringLiteral("ImageTimer"));
  ImageTimer->SetEnabled(false);
  ImageTimer->SetOnTimer([this] { ImageTimerTimer(); });

  ShowBox->setObjectName(QStringLiteral("ShowBox"));
  // It paints every pixel it is asked for, so nothing beneath it is painted first.
  ShowBox->setAttribute(Qt::WA_OpaquePaintEvent);
  ShowBox->setAttribute(Qt::WA_NoSystemBackground);
  ShowBox->resize(296, 200);
  ShowBox->OnPaint = [this](QPaintEvent* event) { ShowBoxPaint(event); };
  ShowBox->hide();

  OnShow = [this] { FormShow(); };

  Purpose = smSaver;
  // The saver read: its own copy, and EffectSpeed into both timers' intervals.
  design::SettingsStore(owner->RegistryBackend())
      .ReadSaver(
          SaverData, [this](std::int32_t ms) { VideoTimer->SetInterval(ms); },
          [this](std::int32_t ms) { ImageTimer->SetInterval(ms); });
  MediaPlayer1->SetFileName(SaverData.FileName);
  // The panel takes the form's colour.
  SaverMovePanel->setColor(palette().color(QPalette::Window));
}

void TSaverForm::FormShow() {
  CH = height();
  CW = width();
  motion::ScreenCircleSetup(Circle, CW, CH, SaverData.DiaMeter, SaverData.DiaMeter1, SaverData.CircleCenterNo,
                            SaverData.CircleCenterEnabled);
  SaverData.DiaMeter = Circle.DX;
  SaverData.DiaMeter1 = Circle.DY;

  if (SaverData.VideoImage) {
    // No video chosen: the screen stays black and nothing runs.
    if (MediaPlayer1->FileName().empty()) return;
    MediaPlayer1->SetEnabled(true);
    // A video that cannot be opened stops the show here; the framework reports the error.
    MediaPlayer1->Open();
    MediaPlayer1->SetDisplay(SaverMovePanel);
    // Nothing overlaps the panel, so on an X screen the frames may go straight onto the window,
    // past Qt's paint round (a good part of what a video costs).
    if (platform::VideoView* view = MediaPlayer1->View()) view->SetDirectToScreen(true);
    MediaPlayer1->Play();
    motion::PlaceAtAnchor(SaverData.Pos, CW, CH, SaverData.Hsize, SaverData.Vsize, Left, Top);
    MediaPlayer1->SetDisplayRect(QRect(0, 0, SaverData.Hsize, SaverData.Vsize));
    SaverMovePanel->show();
    SaverMovePanel->resize(SaverData.Hsize, SaverData.Vsize);
    SaverMovePanel->move(Coord(Left), Coord(Top));
    motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
    if (SaverData.Effect != motion::EffectNone) VideoTimer->SetEnabled(true);
    return;
  }

  // Image mode. A picture that cannot be loaded stops the show here, before any timer runs.
  const QImage loaded = LoadPicture(SaverData.ImageFile);
  ImageS->setPicture(QPixmap::fromImage(loaded));
  SaverData.Hsize = SaverData.ImageWidth;
  SaverData.Vsize = SaverData.ImageHeight;
  // The display size is known now: the picture is stretched to it once, not on every tick.
  PreparePicture(loaded);
  ImageS->move(0, 0);
  // ShowBox covers the client area from the moment it is shown (the first tick gives it the same
  // place again), so that growing it never repaints the window: after the show only the ticks'
  // rectangles reach the screen.
  ShowBox->setGeometry(0, 0, CW, CH);
  ShowBox->show();
  motion::PlaceAtAnchor(SaverData.Pos, CW, CH, SaverData.ImageWidth, SaverData.ImageHeight, Left, Top);
  motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
  // All drawing happens in the ticks, so the timer runs whatever the effect: with none the picture
  // is drawn at its anchor on every tick.
  ImageTimer->SetEnabled(true);
}

void TSaverForm::PreparePicture(const QImage& loaded) {
  const std::int64_t w = SaverData.ImageWidth;
  const std::int64_t h = SaverData.ImageHeight;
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

void TSaverForm::MediaPlayer1Notify() {
  // The player rewinds by itself when asked to play from the end, so the video loops.
  if (SaverData.VideoImage) MediaPlayer1->Play();
}

void TSaverForm::VideoTimerTimer() {
  motion::SaverEffectStep(SaverData.Effect, Floating, Circle, Object, CW, CH, SaverData.Hsize,
                          SaverData.Vsize);
  SaverMovePanel->move(Coord(Object.x), Coord(Object.y));
}

void TSaverForm::ImageTimerTimer() {
  if (FirstImageTick) {
    FirstImageTick = false;
    ShowBox->setGeometry(0, 0, CW, CH);
    DrawBox = ShowBox->backingStore();
    // The snapshot is taken now, when the window still shows only its black background: nothing
    // has been drawn into ShowBox yet.
    BackGround = QImage(std::max(CW, 0), std::max(CH, 0), kPixelFormat);
    BackGround.fill(palette().color(QPalette::Window));
    if (!BackGround.isNull()) {
      const QPixmap client = grab(QRect(0, 0, CW, CH));
      QPainter painter(&BackGround);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawPixmap(QRect(0, 0, client.width(), client.height()), client);
    }
    if (!DirectBox) DirectBox = OpenDirectPut(ShowBox);
    if (DirectBox) {
      // R at its largest: the picture and its margins, as far as the window reaches.
      const auto extent = [](std::int64_t size, std::int32_t window) {
        return static_cast<int>(std::clamp<std::int64_t>((size < 0 ? -size : size) + 2 * kMargin, 0, window));
      };
      DirectBox->Reserve(QSize(extent(SaverData.ImageWidth, std::max(CW, 0)),
                               extent(SaverData.ImageHeight, std::max(CH, 0))));
    }
  }

  motion::SaverEffectStep(SaverData.Effect, Floating, Circle, Object, CW, CH, SaverData.Hsize,
                          SaverData.Vsize);

  const std::int64_t x = Object.x;
  const std::int64_t y = Object.y;
  const std::int64_t w = SaverData.ImageWidth;
  const std::int64_t h = SaverData.ImageHeight;
  eraseRect_ = Span(x - kMargin, y - kMargin, x + w + kMargin, y + h + kMargin);
  const Composition tick{eraseRect_ & QRect(0, 0, CW, CH), Span(x, y, x + w, y + h), !Circle.CircleFinished};
  latest_ = tick;
  hasLatest_ = true;
  // Only R goes to the screen. A rectangle wholly off the window changes nothing there.
  if (tick.erase.isEmpty()) return;
  if (DirectBox) {
    // Straight onto the window, after what waited for it. A window that is not on the screen is
    // not drawn on: its compositions wait, and follow the system's paint when it comes (back).
    if (!OnScreen()) return Queue(tick);
    PutPending();
    if (DirectBox && PutDirect(tick)) return;
    // The window takes no more puts: from now on the ticks go through the paint.
    if (DirectBox) DropDirect();
  }
  Queue(tick);
  ShowBox->update(tick.erase);
}

void TSaverForm::Queue(const Composition& tick) {
  // A window that is not being painted (hidden by its host) keeps only the latest compositions;
  // the older rectangles are restored when it is painted again.
  constexpr std::size_t kMaxPending = 64;
  if (pending_.size() >= kMaxPending) {
    lost_ += pending_.front().erase;
    pending_.erase(pending_.begin());
  }
  pending_.push_back(tick);
}

bool TSaverForm::OnScreen() const {
  const QWindow* window = ShowBox->window()->windowHandle();
  return window != nullptr && window->isExposed() && ShowBox->isVisible();
}

void TSaverForm::PutPending() {
  if (!DirectBox || !OnScreen()) return;
  // The system's paint travels on Qt's own connection to the server; what is put here must land
  // over it, not under it.
  if (systemPainted_) DirectBox->SyncToolkit();
  systemPainted_ = false;
  for (const QRect& rect : lost_) {
    if (!PutDirect(Composition{rect, QRect(), false})) return DropDirect();
  }
  lost_ = QRegion();
  for (const Composition& tick : pending_) {
    if (!PutDirect(tick)) return DropDirect();
  }
  pending_.clear();
}

void TSaverForm::DropDirect() {
  DirectBox.reset();
  // What still waits goes with the next paint, in its order.
  for (const Composition& tick : pending_) ShowBox->update(tick.erase);
  ShowBox->update(lost_);
}

bool TSaverForm::PutDirect(const Composition& tick) {
  const QRect& r = tick.erase;
  const QPoint origin = r.topLeft();
  QImage& canvas = DirectBox->Canvas(r.size());
  // Where the picture covers R, restoring first would only be painted over.
  const bool picture = tick.drawn && (!stretched_.isNull() || !picture_.isNull());
  const QRect inner = picture ? tick.picture & r : QRect();
  auto restore = [&](const QRect& rect) {
    if (rect.isEmpty()) return;
    const QRect part = rect & BackGround.rect();
    if (part != rect) {
      // Beyond the snapshot (a window grown since) lies the empty window.
      QPainter painter(&canvas);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(rect.translated(-origin), palette().color(QPalette::Window));
    }
    CopyRows(canvas, part.topLeft() - origin, BackGround, part);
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
  return DirectBox->PutCanvas(QRect(QPoint(), r.size()), origin);
}

void TSaverForm::ShowBoxPaint(QPaintEvent* event) {
  QPainter painter(ShowBox);
  // Plain source copies: nothing is blended.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  QBackingStore* store = ShowBox->backingStore();
  const bool toScreen = store != nullptr && painter.paintEngine() != nullptr &&
                        painter.paintEngine()->paintDevice() == store->paintDevice();
  if (!toScreen) {
    // A grab of the window: what the screen shows, as far as it is known without a copy of it.
    PaintEmpty(painter, event->region());
    if (hasLatest_ && latest_.drawn) DrawPicture(painter, latest_.picture, event->rect());
    return;
  }
  if (DirectBox) {
    // The ticks put their rectangles themselves, so every paint is one by the system: the empty
    // window. Compositions that waited for the window follow it at once, over it.
    PaintEmpty(painter, event->region());
    systemPainted_ = true;
    if (!pending_.empty() || !lost_.isEmpty()) QTimer::singleShot(0, this, [this] { PutPending(); });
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

void TSaverForm::PaintEmpty(QPainter& painter, const QRegion& region) const {
  const QColor colour = palette().color(QPalette::Window);
  for (const QRect& rect : region) painter.fillRect(rect, colour);
}

void TSaverForm::Restore(QPainter& painter, const QRegion& region) const {
  const QRect snapshot = BackGround.rect();
  for (const QRect& rect : region) {
    const QRect part = rect & snapshot;
    if (!part.isEmpty()) painter.drawImage(part.topLeft(), BackGround, part);
    // Beyond the snapshot (a window grown since) lies the empty window.
    for (const QRect& rest : QRegion(rect) - QRegion(part))
      painter.fillRect(rest, palette().color(QPalette::Window));
  }
}

void TSaverForm::DrawPicture(QPainter& painter, const QRect& picture, const QRect& within) const {
  const QRect visible = picture & within & ShowBox->rect();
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

// The Fit page's picture of the monitors with the design on each.
#include "designer/ScreensPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "motion/EffectStep.h"
#include "motion/Fit.h"
#include "motion/Screens.h"
#include "platform/framework/ScrTimer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoView.h"

namespace brisolet {

using motion::Rect;

namespace {

// The margin kept free around the monitors inside the picture.
constexpr int kMargin = 6;

// The rectangle the whole picture covers, from where its `shown` part is `drawn`: for a fill the
// picture overflows the screen on two sides.
Rect WholePicture(const motion::Fitted& f, motion::Size shape) {
  // An empty shown part has no scale to derive, and dividing by its size would be a division by
  // zero.
  if (f.shown.Width <= 0 || f.shown.Height <= 0) return f.drawn;
  const double sx = static_cast<double>(f.drawn.Width) / f.shown.Width;
  const double sy = static_cast<double>(f.drawn.Height) / f.shown.Height;
  // The scale of the shown part is applied to the whole picture. With a 200 x 100 picture whose
  // shown part starts at 50 and is 100 x 100, drawn at 0 as 400 x 400, the scale is 4, so the
  // whole stands at -200 and is 800 wide.
  return {static_cast<std::int32_t>(std::lround(f.drawn.Left - f.shown.Left * sx)),
          static_cast<std::int32_t>(std::lround(f.drawn.Top - f.shown.Top * sy)),
          static_cast<std::int32_t>(std::lround(shape.Width * sx)),
          static_cast<std::int32_t>(std::lround(shape.Height * sy))};
}

}  // namespace

TScreensPicture::TScreensPicture(QWidget* parent)
    : QFrame(parent), motionTimer_(new platform::TScrTimer(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  motionTimer_->SetEnabled(false);
  motionTimer_->SetOnTimer([this] { MotionStep(); });
  SetSystemMonitors();
}

// The views leave the player while they still exist; the player may outlive this picture.
TScreensPicture::~TScreensPicture() { DropViews(); }

void TScreensPicture::SetSystemMonitors() {
  std::vector<Rect> monitors;
  std::size_t primary = 0;
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    // In device pixels, as the saver places the design: a high-DPI monitor counts at its full size.
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // Taken before the push, so it is the index this screen is about to get. Without a match it
    // stays 0.
    if (screen == primaryScreen) primary = monitors.size();
    monitors.push_back({static_cast<std::int32_t>(std::lround(g.x() * ratio)),
                        static_cast<std::int32_t>(std::lround(g.y() * ratio)),
                        static_cast<std::int32_t>(std::lround(g.width() * ratio)),
                        static_cast<std::int32_t>(std::lround(g.height() * ratio))});
  }
  SetMonitors(std::move(monitors), primary);
}

// Lays the monitors out for the widget's size at this moment, so a later resize needs another
// call. ShowDesign has to follow, because the design's places, movers and views are kept per
// monitor.
void TScreensPicture::SetMonitors(std::vector<Rect> monitors, std::size_t primary) {
  DropViews();
  monitors_ = std::move(monitors);
  primary_ = primary < monitors_.size() ? primary : 0;
  const std::vector<Rect> across = motion::DesignScreens(monitors_, primary_, motion::ScreensAcross);
  bounds_ = across.empty() ? Rect{0, 0, 1, 1} : across.front();
  const int w = std::max(1, width() - 2 * kMargin);
  const int h = std::max(1, height() - 2 * kMargin);
  // The tighter axis decides. In a 412 x 212 widget 400 x 200 is free; monitors spanning 3840 x
  // 1080 give 0.104 across and 0.185 down, so 0.104 is taken and the origin becomes (6, 50).
  scale_ = std::min(static_cast<double>(w) / std::max(1, bounds_.Width),
                    static_cast<double>(h) / std::max(1, bounds_.Height));
  // Centred in the picture.
  origin_ = QPoint(kMargin + static_cast<int>(std::lround((w - bounds_.Width * scale_) / 2)),
                   kMargin + static_cast<int>(std::lround((h - bounds_.Height * scale_) / 2)));
  monitorPlaces_.clear();
  for (const Rect& m : monitors_) monitorPlaces_.push_back(Scaled(m));
  // Kept as long as monitorPlaces_, since paintEvent reads both with one index. An empty rectangle
  // means no design.
  designPlaces_.assign(monitors_.size(), QRect());
  update();
}

// Rounds edges instead of sizes, so neighbouring monitors meet without a gap or overlap. At scale
// 0.1, monitors of 1366 side by side have edges at 0, 137 and 273, making them 137 and 136 wide.
// The minimum of 1 keeps a tiny result from counting as empty.
QRect TScreensPicture::Scaled(const Rect& r) const {
  const auto at = [this](double v, std::int32_t from) {
    return static_cast<int>(std::lround((v - from) * scale_));
  };
  const int left = at(r.Left, bounds_.Left);
  const int top = at(r.Top, bounds_.Top);
  const int right = at(static_cast<double>(r.Left) + r.Width, bounds_.Left);
  const int bottom = at(static_cast<double>(r.Top) + r.Height, bounds_.Top);
  return QRect(origin_.x() + left, origin_.y() + top, std::max(1, right - left), std::max(1, bottom - top));
}

void TScreensPicture::ShowDesign(const design::SaverSettings& design, const QPixmap& image,
                                 platform::TMediaPlayer* player) {
  // Must come before player_ changes: the old views have to be removed from the player they were
  // added to.
  DropViews();
  showsImage_ = !design.VideoImage;
  image_ = image;
  player_ = showsImage_ ? nullptr : player;

  // The design's own size and stored size, as the saver takes them.
  motion::Size own;
  motion::Size stored;
  if (showsImage_) {
    own = {image.width(), image.height()};
    stored = {design.ImageWidth, design.ImageHeight};
  } else {
    // The frame size is read only here, so a size that becomes known later takes effect with the
    // next ShowDesign.
    const QSize frame = player_ && player_->View() ? player_->View()->FrameSize() : QSize();
    own = {frame.width(), frame.height()};
    stored = {design.Hsize, design.Vsize};
  }
  const bool hasPicture = showsImage_ ? !image.isNull() : player_ && !player_->FileName().empty();

  const std::vector<Rect> screens = motion::DesignScreens(monitors_, primary_, design.Screens);
  designPlaces_.assign(monitors_.size(), QRect());
  // Fresh movers restart the motion: ScreenCircleSetup does not reset the tick count, so the 0
  // comes from here.
  movers_.assign(monitors_.size(), Mover());
  for (std::size_t i = 0; i < monitors_.size(); ++i) {
    // The screen this monitor shows a part of: its own, the bounding one, or none.
    std::optional<Rect> screen;
    for (const Rect& s : screens)
      if (motion::Intersection(s, monitors_[i])) {
        screen = s;
        break;
      }
    // The monitor keeps its empty place and a mover that MotionStep skips, and stays black.
    if (!screen || !hasPicture) continue;
    const motion::Fitted fitted = motion::FitPicture(own, stored, *screen, design.Fit, design.Pos);
    // While the own size is unknown, the size of the shown part stands in for it.
    const motion::Size shape =
        own.Width > 0 && own.Height > 0 ? own : motion::Size{fitted.shown.Width, fitted.shown.Height};
    // The saver's start: the fitted size at its place, the circle scaled to the screen.
    Mover& m = movers_[i];
    m.shows = true;
    m.screen = *screen;
    m.drawn = fitted.drawn;
    m.whole = WholePicture(fitted, shape);
    motion::ScreenCircleSetup(m.circle, screen->Width, screen->Height, design.DiaMeter, design.DiaMeter1,
                              design.CircleCenterNo, design.CircleCenterEnabled);
    // The position is relative to the screen's corner: drawn at 2020 on a screen starting at 1920
    // gives 100. PlaceDesign adds the corner back.
    motion::FloatStart(m.floating, m.pos, {fitted.drawn.Left - screen->Left, fitted.drawn.Top - screen->Top},
                       design.HstepF, design.VstepF);
    designPlaces_[i] = Scaled(m.whole);
  }
  effect_ = design.Effect;
  motionTimer_->SetInterval(design.EffectSpeed);
  // A hidden picture does not tick; showEvent starts the timer later.
  motionTimer_->SetEnabled(isVisible() &&
                           (effect_ == motion::EffectFlooting || effect_ == motion::EffectCircle));

  if (!showsImage_ && player_) {
    // One black child per monitor clips its output to the monitor; the one decoder feeds them all.
    for (std::size_t i = 0; i < monitors_.size(); ++i) {
      auto monitor = std::make_unique<QWidget>(this);
      monitor->setGeometry(monitorPlaces_[i]);
      monitor->setAutoFillBackground(true);
      QPalette palette = monitor->palette();
      palette.setColor(QPalette::Window, Qt::black);
      monitor->setPalette(palette);
      // A null is stored too, so that views_ stays indexed by monitor.
      platform::VideoView* view = nullptr;
      if (!designPlaces_[i].isEmpty()) {
        view = new platform::VideoView(monitor.get());
        // Converted to the child's coordinates: a design at x 40 on a monitor at x 50 is placed at
        // -10, and the child cuts off the overhang.
        view->Place(designPlaces_[i].translated(-monitorPlaces_[i].topLeft()));
        player_->AddOutput(view);
      }
      // Qt does not show a child by itself when it is added to a parent already visible.
      monitor->show();
      views_.push_back(view);
      monitorWidgets_.push_back(std::move(monitor));
    }
  }
  update();
}

std::vector<platform::VideoView*> TScreensPicture::Views() const { return views_; }

bool TScreensPicture::MotionRuns() const { return motionTimer_->Enabled(); }

void TScreensPicture::MotionStep() {
  for (std::size_t i = 0; i < movers_.size(); ++i) {
    Mover& m = movers_[i];
    if (!m.shows) continue;
    // The motion runs in device pixels and is scaled only for display, so rounding does not build
    // up over the ticks.
    motion::SaverEffectStep(effect_, m.floating, m.circle, m.pos, m.screen.Width, m.screen.Height,
                            m.drawn.Width, m.drawn.Height);
    PlaceDesign(i);
  }
  update();
}

// Shifts the whole picture by the fitted part's distance from its start. With the screen at 1920,
// pos.x 110 and a start at 2020, dx is 10.
void TScreensPicture::PlaceDesign(std::size_t monitor) {
  const Mover& m = movers_[monitor];
  // The whole picture moves with the fitted part.
  const std::int64_t dx = static_cast<std::int64_t>(m.screen.Left) + m.pos.x - m.drawn.Left;
  // Summed in 64 bits, because a position can lie at the end of the 32-bit range.
  const std::int64_t dy = static_cast<std::int64_t>(m.screen.Top) + m.pos.y - m.drawn.Top;
  const Rect moved{static_cast<std::int32_t>(m.whole.Left + dx), static_cast<std::int32_t>(m.whole.Top + dy),
                   m.whole.Width, m.whole.Height};
  designPlaces_[monitor] = Scaled(moved);
  // A bitmap design has no views; its new place shows with the repaint MotionStep requests.
  if (monitor < views_.size() && views_[monitor])
    views_[monitor]->Place(designPlaces_[monitor].translated(-monitorPlaces_[monitor].topLeft()));
}

// The movers keep their state while hidden, so the motion resumes where it stopped.
void TScreensPicture::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  motionTimer_->SetEnabled(effect_ == motion::EffectFlooting || effect_ == motion::EffectCircle);
}

void TScreensPicture::hideEvent(QHideEvent* event) {
  motionTimer_->SetEnabled(false);
  QFrame::hideEvent(event);
}

void TScreensPicture::DropViews() {
  // Outputs are removed before the widgets go, since clearing monitorWidgets_ deletes the views as
  // their children. player_ is null if the player has already been destroyed.
  if (player_)
    for (platform::VideoView* view : views_)
      if (view) player_->RemoveOutput(view);
  views_.clear();
  monitorWidgets_.clear();
}

void TScreensPicture::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  for (std::size_t i = 0; i < monitorPlaces_.size(); ++i) {
    const QRect& place = monitorPlaces_[i];
    painter.fillRect(place, Qt::black);
    if (showsImage_ && !designPlaces_[i].isEmpty()) {
      // What falls outside the monitor is not seen, as between monitors on the screen.
      painter.save();
      painter.setClipRect(place);
      // The pixmap is stretched to the whole picture's place, and the clip leaves this monitor's
      // part.
      painter.drawPixmap(designPlaces_[i], image_);
      painter.restore();
    }
  }
  // The monitors' edges over everything, the primary's in the highlight colour.
  for (std::size_t i = 0; i < monitorPlaces_.size(); ++i) {
    painter.setPen(i == primary_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Dark));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
    // reduced to keep it inside the monitor.
    painter.drawRect(monitorPlaces_[i].adjusted(0, 0, -1, -1));
  }
}

}  // namespace brisolet

#include "saver/SaverForm.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "design/Playlist.h"
#include "design/SettingsStore.h"
#include "motion/EffectStep.h"
#include "motion/Fit.h"
#include "motion/Placement.h"
#include "motion/Screens.h"
#include "platform/controls/Picture.h"
#include "platform/files/RegularFile.h"
#include "platform/framework/Application.h"
#include "platform/media/VideoView.h"
#include "platform/os/DisplayState.h"
#include "platform/os/X11.h"

namespace brisolet {

using namespace platform;

TSaverForm* SaverForm = nullptr;

namespace {

// How far the erase rectangle reaches beyond the picture on every side.
constexpr std::int64_t kMargin = 10;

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

// The fitted picture on the client area as a whole (0, 0, cw, ch).
motion::Fitted FitOnClient(QSize own, std::int32_t w, std::int32_t h, std::int32_t cw, std::int32_t ch,
                           std::int32_t fit, std::int32_t pos) {
  return motion::FitPicture(motion::Size{own.width(), own.height()}, motion::Size{w, h},
                            motion::Rect{0, 0, cw, ch}, fit, pos);
}

// Where a design of `own` pixels goes on a screen of cw x ch: with the stored size (Fit 0) at w x h
// at the anchor, the whole picture shown; else fitted.
motion::Fitted PlaceOnScreen(QSize own, std::int32_t w, std::int32_t h, std::int32_t cw, std::int32_t ch,
                             std::int32_t fit, std::int32_t pos) {
  if (fit == motion::FitStoredSize) {
    motion::Fitted f;
    f.drawn.Width = w;
    f.drawn.Height = h;
    motion::PlaceAtAnchor(pos, cw, ch, w, h, f.drawn.Left, f.drawn.Top);
    f.shown = motion::Rect{0, 0, own.width(), own.height()};
    return f;
  }
  return FitOnClient(own, w, h, cw, ch, fit, pos);
}

// The rectangle the whole video picture fills inside its panel of fitted.drawn's size, so that the
// part fitted.shown of a picture of `own` pixels lies on the panel: the panel crops the rest.
QRect WholePictureIn(const motion::Fitted& fitted, QSize own) {
  const motion::Rect& d = fitted.drawn;
  const motion::Rect& s = fitted.shown;
  if (own.width() <= 0 || own.height() <= 0 || s.Width <= 0 || s.Height <= 0 ||
      (s.Left == 0 && s.Top == 0 && s.Width == own.width() && s.Height == own.height()))
    return {0, 0, d.Width, d.Height};
  const double sx = static_cast<double>(d.Width) / s.Width;
  const double sy = static_cast<double>(d.Height) / s.Height;
  return {static_cast<int>(-std::lround(s.Left * sx)), static_cast<int>(-std::lround(s.Top * sy)),
          static_cast<int>(std::lround(own.width() * sx)), static_cast<int>(std::lround(own.height() * sy))};
}

// R at its largest: the picture of w x h and its margins, as far as a screen of cw x ch reaches.
QSize LargestErase(std::int64_t w, std::int64_t h, std::int32_t cw, std::int32_t ch) {
  const auto extent = [](std::int64_t size, std::int32_t window) {
    return static_cast<int>(std::clamp<std::int64_t>((size < 0 ? -size : size) + 2 * kMargin, 0, window));
  };
  return {extent(w, std::max(cw, 0)), extent(h, std::max(ch, 0))};
}

// A seed that differs from run to run: the system's randomness, and the time besides, where the
// former is no real randomness (some C++ libraries give the same numbers in every run).
std::uint64_t RunSeed() {
  std::random_device device;
  const std::uint64_t drawn = static_cast<std::uint64_t>(device()) << 32 ^ device();
  return drawn ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// A number in [0, 1) drawn from `seed`.
double RandomFraction(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  constexpr std::size_t kSteps = 1000000;
  return static_cast<double>(design::RandomBelow(random, kSteps)) / kSteps;
}

}  // namespace

TSaverForm::TSaverForm(TApplication* owner)
    : TScrForm(owner),
      MediaPlayer1(new TMediaPlayer(this)),
      SaverMovePanel(new TPanel(this)),
      VideoTimer(new TScrTimer(this)),
      ImageS(new TImage(SaverMovePanel)),
      ImageTimer(new TScrTimer(this)),
      ShowBox(new TPaintBox(this)),
      Canvas(ShowBox, BackGround) {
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
  ShowBox->OnPaint = [this](QPaintEvent* event) { Canvas.Paint(event); };
  ShowBox->hide();

  OnShow = [this] { FormShow(); };

  Purpose = smSaver;
  // The saver read: its own copy, and EffectSpeed into both timers' intervals. The designer's run
  // never shows this window, and the designer reports a damaged design itself and opens on it, so
  // only there a value that does not read is left to the designer.
  try {
    design::SettingsStore(owner->RegistryBackend())
        .ReadSaver(
            SaverData, [this](std::int32_t ms) { VideoTimer->SetInterval(ms); },
            [this](std::int32_t ms) { ImageTimer->SetInterval(ms); });
  } catch (const registry::RegistryError&) {
    if (owner->CommandLine().action != CommandAction::Config) throw;
  }
  // The run's own anchor, effect, screens and fit (--anchor, --effect, --screens, --fit) stand over
  // the design's, for this run only.
  const Command& run = owner->CommandLine();
  if (run.anchor) SaverData.Pos = *run.anchor;
  if (run.effect) SaverData.Effect = *run.effect;
  if (run.screens) SaverData.Screens = *run.screens;
  if (run.fit) SaverData.Fit = *run.fit;
  MediaPlayer1->SetFileName(SaverData.FileName);
  // The panel takes the form's colour.
  SaverMovePanel->setColor(palette().color(QPalette::Window));
  // The saver's own window on an X screen, showing a video that stands still: the frames are put
  // straight onto the window, and the rest of it is black and stays so; the X server keeps it black
  // by itself (the window's background), so nothing is painted through Qt, which then keeps no
  // picture of the whole window (its backing store: 8 MB for a 1920 x 1080 screen, and as much again
  // in the X server). A moving video still goes through Qt's paint, which paints over where it was;
  // so does one whose panel may move or change its size while it plays: a folder's videos, each at
  // its own size, and the designs that follow monitors plugged in or out (Screens 1 and 2).
  paintsOnScreen_ = run.action == platform::CommandAction::Saver && !run.showFps &&
                    QGuiApplication::platformName() == QStringLiteral("xcb") && SaverData.VideoImage != 0 &&
                    !SaverData.FileName.empty() && SaverData.Folder.empty() &&
                    SaverData.Effect == motion::EffectNone && SaverData.Screens == motion::ScreensPrimary;
  if (paintsOnScreen_) {
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    SaverMovePanel->setAttribute(Qt::WA_NoSystemBackground);
    SaverMovePanel->installEventFilter(this);
  }
}

void TSaverForm::showEvent(QShowEvent* event) {
#ifndef Q_OS_WIN
  // The window exists now and is mapped right after: its background is set first.
  if (paintsOnScreen_ && !event->spontaneous() && testAttribute(Qt::WA_PaintOnScreen)) {
    platform::XBlackBackground(static_cast<std::uint32_t>(winId()));
    if (QWindow* window = windowHandle(); window != nullptr && window != watchedWindow_) {
      window->installEventFilter(this);
      watchedWindow_ = window;
    }
  }
#endif
  TScrForm::showEvent(event);
}

QPaintEngine* TSaverForm::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : TScrForm::paintEngine();
}

bool TSaverForm::eventFilter(QObject* watched, QEvent* event) {
  if (testAttribute(Qt::WA_PaintOnScreen)) {
    // The panel's black is the window's own.
    if (watched == SaverMovePanel && event->type() == QEvent::Paint) return true;
    // What the X server exposed of the window it has filled with black itself; the picture is put
    // on again (Qt paints no child of a window that paints on the screen, and an exposure of a
    // window already shown reaches no widget at all).
    if (watched == windowHandle() && (event->type() == QEvent::Expose || event->type() == QEvent::Paint)) {
      if (platform::VideoView* view = MediaPlayer1->View(); view != nullptr && view->isVisible())
        view->PutAgain();
    }
  }
  return TScrForm::eventFilter(watched, event);
}

TSaverForm::OtherScreen::~OtherScreen() {
  // The view goes with its panel; a window holds the panel or the surface, so it goes last.
  delete panel;
  delete box;
  delete window;
}

void TSaverForm::UseScreens(ScreenSet* screens) { screens_ = screens; }

std::vector<TSaverForm::DesignScreen> TSaverForm::PlaceOnMonitors() {
  const QRect client(0, 0, width(), height());
  const std::int32_t screens = SaverData.Screens;
  const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
  // A host's window (-window-id) is the design's one screen, whatever monitors it lies on.
  if ((screens != motion::ScreensEach && screens != motion::ScreensAcross) || parentWidget() != nullptr)
    return {{client}};
  if (screens_ == nullptr) {
    systemScreens_ = std::make_unique<SystemScreens>();
    screens_ = systemScreens_.get();
  }
  const std::vector<Monitor> found = screens_->Monitors();
  std::vector<motion::Rect> monitors;
  for (const Monitor& m : found)
    monitors.push_back(motion::Rect{m.geometry.x(), m.geometry.y(), m.geometry.width(), m.geometry.height()});
  const std::vector<motion::Rect> across = motion::DesignScreens(monitors, 0, motion::ScreensAcross);
  if (across.empty()) return {{client}};
  const QRect bounds(across[0].Left, across[0].Top, across[0].Width, across[0].Height);
  if (wayland) {
    // The form stands full screen on its own output; every other output, but one that mirrors it,
    // gets a window of its own: with one design across, each window shows its part of the
    // bounding rectangle (in its own coordinates), else each its own design.
    const QScreen* first = screen();
    const QRect firstRect = first != nullptr ? first->geometry() : QRect(QPoint(), size());
    const bool oneDesign = screens == motion::ScreensAcross;
    std::vector<DesignScreen> own{{oneDesign ? bounds.translated(-firstRect.topLeft()) : client}};
    for (const Monitor& m : found) {
      if (m.screen == nullptr || m.screen == first || m.geometry == firstRect) continue;
      own.push_back(
          {oneDesign ? bounds.translated(-m.geometry.topLeft()) : QRect(QPoint(), m.geometry.size()),
           m.screen, oneDesign});
    }
    return own;
  }
  // The saver's window spans all monitors (under -root it does already).
  if (geometry() != bounds) setGeometry(bounds);
  if (screens == motion::ScreensAcross) return {{QRect(0, 0, width(), height())}};
  // Each monitor its own design, the primary's first.
  const QRect primaryRect = found.front().geometry;
  std::vector<DesignScreen> own;
  for (const motion::Rect& r : motion::DesignScreens(monitors, 0, motion::ScreensEach)) {
    const QRect m(r.Left, r.Top, r.Width, r.Height);
    const QRect local = m.translated(-bounds.topLeft());
    if (m == primaryRect && (own.empty() || own.front().rect != local))
      own.insert(own.begin(), {local});
    else
      own.push_back({local});
  }
  if (own.empty()) return {{client}};
  return own;
}

void TSaverForm::FormShow() {
  FollowDisplay();
  asStored_ = SaverData;
  // A folder opens and loads its items itself, once the screens are placed (StartFolder). No video
  // chosen: the screen stays black and nothing runs.
  const bool oneFile = SaverData.Folder.empty();
  if (oneFile && SaverData.VideoImage && !MediaPlayer1->FileName().empty()) {
    MediaPlayer1->SetEnabled(true);
    // A random start: the first pass begins at a key frame near a random time of the video.
    if (SaverData.RandomStart) MediaPlayer1->SetStartFraction(RandomFraction(RunSeed()));
    // A video that cannot be opened stops the show here; the framework reports the error.
    MediaPlayer1->Open();
    MediaPlayer1->SetDisplay(SaverMovePanel);
    // Nothing overlaps the panel, so on an X screen the frames may go straight onto the window,
    // past Qt's paint round (a good part of what a video costs).
    if (platform::VideoView* view = MediaPlayer1->View()) view->SetDirectToScreen(true);
    MediaPlayer1->Play();
    // Right after the display is set the player's own output stands at the video's own size.
    const platform::VideoView* ownView = MediaPlayer1->View();
    videoSize_ = ownView != nullptr ? ownView->size() : QSize();
  } else if (oneFile && !SaverData.VideoImage) {
    // Image mode. A picture that cannot be loaded stops the show here, before any timer runs.
    loaded_ = LoadPicture(SaverData.ImageFile);
  }
  PlaceDesigns();
  // With Screens 1 or 2 the designs follow the monitors from now on; a design on the window as
  // given (Screens 0, a host's window) keeps it.
  const bool onMonitors =
      SaverData.Screens == motion::ScreensEach || SaverData.Screens == motion::ScreensAcross;
  if (screens_ != nullptr && onMonitors && parentWidget() == nullptr && !following_) {
    following_ = true;
    connect(screens_, &ScreenSet::Changed, this, [this] { ScreensChanged(); });
  }
}

void TSaverForm::ScreensChanged() {
  if (!asStored_ || !isVisible()) return;
  for (const auto& other : Others)
    if (other->view != nullptr) MediaPlayer1->RemoveOutput(other->view);
  Others.clear();
  // Each placement starts from the stored sizes and radii, and each motion from its anchor.
  SaverData = *asStored_;
  PlaceDesigns();
  if (!SaverData.VideoImage && !FirstImageTick) {
    // The pictures stand anew on an empty window: the snapshot is the form's colour, as the
    // window shows once it has taken its new rectangle.
    ShowBox->setGeometry(Origin.x(), Origin.y(), CW, CH);
    BackGround = QImage(std::max(CW, 0), std::max(CH, 0), ImageCanvas::kPixelFormat);
    BackGround.fill(palette().color(QPalette::Window));
    Canvas.SnapshotTaken();
    Canvas.OpenDirect(LargestErase(SaverData.ImageWidth, SaverData.ImageHeight, CW, CH));
    StartOtherCanvases();
    ShowBox->update();
  }
}

void TSaverForm::PlaceDesigns() {
  const std::vector<DesignScreen> screens = PlaceOnMonitors();
  Origin = screens[0].rect.topLeft();
  CH = screens[0].rect.height();
  CW = screens[0].rect.width();
  // The stored radii and sizes, before the first screen's scale and fit take their place.
  const std::int32_t diaMeter = SaverData.DiaMeter;
  const std::int32_t diaMeter1 = SaverData.DiaMeter1;
  const std::int32_t storedW = SaverData.VideoImage ? SaverData.Hsize : SaverData.ImageWidth;
  const std::int32_t storedH = SaverData.VideoImage ? SaverData.Vsize : SaverData.ImageHeight;
  motion::ScreenCircleSetup(Circle, CW, CH, SaverData.DiaMeter, SaverData.DiaMeter1, SaverData.CircleCenterNo,
                            SaverData.CircleCenterEnabled);
  SaverData.DiaMeter = Circle.DX;
  SaverData.DiaMeter1 = Circle.DY;
  Others.clear();
  for (std::size_t i = 1; i < screens.size(); ++i) {
    auto other = std::make_unique<OtherScreen>();
    other->screen = screens[i].rect;
    other->part = screens[i].part;
    if (screens[i].output != nullptr) {
      // A window of the saver's own, black and without a pointer, full screen on that output.
      other->window = new QWidget(this, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
      other->window->setObjectName(QStringLiteral("SaverOutput"));
      other->window->setWindowTitle(QStringLiteral("SaverOutput"));
      other->window->setAutoFillBackground(true);
      other->window->setPalette(palette());
      other->window->setCursor(Qt::BlankCursor);
      other->window->setScreen(screens[i].output);
      other->window->setGeometry(screens[i].output->geometry());
      other->window->showFullScreen();
    }
    std::int32_t dx = diaMeter;
    std::int32_t dy = diaMeter1;
    motion::ScreenCircleSetup(other->circle, other->screen.width(), other->screen.height(), dx, dy,
                              SaverData.CircleCenterNo, SaverData.CircleCenterEnabled);
    Others.push_back(std::move(other));
  }
  // Where the design goes on a screen of cw x ch: the stored size at the anchor, or the fitted one.
  const auto place = [this, storedW, storedH](QSize own, std::int32_t cw, std::int32_t ch) {
    return PlaceOnScreen(own, storedW, storedH, cw, ch, SaverData.Fit, SaverData.Pos);
  };

  // A folder shows its items in turn instead of the design's one file. Its show starts once; when
  // the monitors change, the item it shows stands anew on the monitors as they are now.
  if (!SaverData.Folder.empty()) {
    if (FolderItems == nullptr) return StartFolder(storedW, storedH);
    return FolderOnScreensAgain();
  }

  if (SaverData.VideoImage) {
    if (MediaPlayer1->FileName().empty()) return;
    const QSize ownSize = videoSize_;
    QRect displayRect;
    if (SaverData.Fit == motion::FitStoredSize) {
      motion::PlaceAtAnchor(SaverData.Pos, CW, CH, SaverData.Hsize, SaverData.Vsize, Left, Top);
      displayRect = QRect(0, 0, SaverData.Hsize, SaverData.Vsize);
    } else {
      const motion::Fitted fitted = place(ownSize, CW, CH);
      // The fitted size is what is shown and what moves.
      SaverData.Hsize = fitted.drawn.Width;
      SaverData.Vsize = fitted.drawn.Height;
      Left = fitted.drawn.Left;
      Top = fitted.drawn.Top;
      displayRect = WholePictureIn(fitted, ownSize);
    }
    MediaPlayer1->SetDisplayRect(displayRect);
    SaverMovePanel->show();
    SaverMovePanel->resize(SaverData.Hsize, SaverData.Vsize);
    SaverMovePanel->move(Coord(Origin.x() + std::int64_t{Left}), Coord(Origin.y() + std::int64_t{Top}));
    motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
    // Every other monitor: a panel of its own with an output the one player feeds.
    for (const auto& other : Others) {
      motion::Fitted fitted = place(ownSize, other->screen.width(), other->screen.height());
      if (other->part) {
        // The first design, as its window sees it.
        fitted.drawn = motion::Rect{Left, Top, SaverData.Hsize, SaverData.Vsize};
        other->object = Object;
      }
      other->w = fitted.drawn.Width;
      other->h = fitted.drawn.Height;
      other->panel = new TPanel(other->window != nullptr ? other->window : this);
      other->panel->setObjectName(QStringLiteral("OtherMovePanel"));
      other->panel->setBevel(false);
      other->panel->setColor(palette().color(QPalette::Window));
      other->view = new platform::VideoView(other->panel);
      other->view->Place(other->part                              ? displayRect
                         : SaverData.Fit == motion::FitStoredSize ? QRect(0, 0, other->w, other->h)
                                                                  : WholePictureIn(fitted, ownSize));
      other->view->SetDirectToScreen(true);
      other->view->show();
      MediaPlayer1->AddOutput(other->view);
      other->panel->setGeometry(Span(other->screen.x() + std::int64_t{fitted.drawn.Left},
                                     other->screen.y() + std::int64_t{fitted.drawn.Top},
                                     other->screen.x() + std::int64_t{fitted.drawn.Left} + other->w,
                                     other->screen.y() + std::int64_t{fitted.drawn.Top} + other->h));
      other->panel->show();
      motion::FloatStart(other->floating, other->object,
                         motion::Position{fitted.drawn.Left, fitted.drawn.Top}, SaverData.HstepF,
                         SaverData.VstepF);
    }
    if (SaverData.Effect != motion::EffectNone) VideoTimer->SetEnabled(true);
    return;
  }

  const QImage& loaded = loaded_;
  // The fitted size is what is drawn and what moves; of the picture only the part shown is kept
  // (all of it but with Fit 2, which crops it centred to the screen's shape).
  const auto part = [&loaded](const motion::Fitted& fitted) {
    const QRect shown(fitted.shown.Left, fitted.shown.Top, fitted.shown.Width, fitted.shown.Height);
    if (loaded.isNull() || !shown.isValid() || shown == loaded.rect()) return loaded;
    return loaded.copy(shown);
  };
  const motion::Fitted fitted = place(loaded.size(), CW, CH);
  SaverData.ImageWidth = fitted.drawn.Width;
  SaverData.ImageHeight = fitted.drawn.Height;
  SaverData.Hsize = SaverData.ImageWidth;
  SaverData.Vsize = SaverData.ImageHeight;
  // The display size is known now: the picture is stretched to it once, not on every tick.
  Canvas.SetPicture(SaverData.Fit == motion::FitStoredSize ? loaded : part(fitted), SaverData.ImageWidth,
                    SaverData.ImageHeight);
  ImageS->move(0, 0);
  // ShowBox covers its screen from the moment it is shown (the first tick gives it the same place
  // again), so that growing it never repaints the window: after the show only the ticks'
  // rectangles reach the screen.
  ShowBox->setGeometry(Origin.x(), Origin.y(), CW, CH);
  ShowBox->show();
  Left = fitted.drawn.Left;
  Top = fitted.drawn.Top;
  motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
  // Every other monitor: a drawing surface of its own over it, with its own snapshot and canvas.
  MakeOtherBoxes();
  for (const auto& other : Others) {
    const motion::Fitted f =
        other->part ? fitted : place(loaded.size(), other->screen.width(), other->screen.height());
    other->w = f.drawn.Width;
    other->h = f.drawn.Height;
    other->canvas->SetPicture(SaverData.Fit == motion::FitStoredSize ? loaded : part(f), other->w, other->h);
    motion::FloatStart(other->floating, other->object, motion::Position{f.drawn.Left, f.drawn.Top},
                       SaverData.HstepF, SaverData.VstepF);
  }
  // All drawing happens in the ticks, so the timer runs whatever the effect: with none the picture
  // is drawn at its anchor on every tick.
  ImageTimer->SetEnabled(true);
}

void TSaverForm::FollowDisplay() {
  DisplayState& display = DisplayState::Of(this);
  if (!std::exchange(followsDisplay_, true)) {
    connect(&display, &DisplayState::ShownChanged, this, [this](bool shown) {
      shown ? MediaPlayer1->Resume() : MediaPlayer1->Suspend();
      VideoTimer->SetHeld(!shown);
      ImageTimer->SetHeld(!shown);
      if (FolderItems != nullptr) FolderItems->SetHeld(!shown);
    });
  }
  WatchDisplay(this, display);
}

void TSaverForm::MediaPlayer1Notify() {
  if (FolderItems != nullptr) return FolderVideoEnded();
  // The player rewinds by itself when asked to play from the end, so the video loops. A failed
  // playback (the file was cut short while it played) is not replayed: the player tries it again
  // itself, now and then.
  if (SaverData.VideoImage && MediaPlayer1->NotifyValue() != TMPNotifyValues::nvFailure) MediaPlayer1->Play();
}

void TSaverForm::VideoTimerTimer() {
  motion::SaverEffectStep(SaverData.Effect, Floating, Circle, Object, CW, CH, SaverData.Hsize,
                          SaverData.Vsize);
  SaverMovePanel->move(Coord(Origin.x() + Object.x), Coord(Origin.y() + Object.y));
  for (const auto& other : Others) {
    if (other->part)
      other->object = Object;
    else
      motion::SaverEffectStep(SaverData.Effect, other->floating, other->circle, other->object,
                              other->screen.width(), other->screen.height(), other->w, other->h);
    if (other->panel != nullptr)
      other->panel->move(Coord(other->screen.x() + other->object.x),
                         Coord(other->screen.y() + other->object.y));
  }
}

void TSaverForm::MakeOtherBoxes() {
  for (const auto& other : Others) {
    if (other->box != nullptr) continue;
    other->box = new TPaintBox(other->window != nullptr ? other->window : this);
    other->box->setObjectName(QStringLiteral("OtherShowBox"));
    other->box->setAttribute(Qt::WA_OpaquePaintEvent);
    other->box->setAttribute(Qt::WA_NoSystemBackground);
    other->canvas = std::make_unique<ImageCanvas>(other->box, other->background);
    ImageCanvas* canvas = other->canvas.get();
    other->box->OnPaint = [canvas](QPaintEvent* event) { canvas->Paint(event); };
    // A part of the first design covers its whole window; a design of its own its monitor.
    other->box->setGeometry(other->part && other->window != nullptr ? other->window->rect() : other->screen);
    other->box->show();
  }
}

void TSaverForm::StartOtherCanvases() {
  for (const auto& other : Others) {
    if (!other->canvas || other->box == nullptr) continue;
    const QSize surface = other->box->size();
    other->background = QImage(surface, ImageCanvas::kPixelFormat);
    other->background.fill(palette().color(QPalette::Window));
    other->canvas->SnapshotTaken();
    other->canvas->OpenDirect(LargestErase(other->w, other->h, surface.width(), surface.height()));
  }
}

void TSaverForm::ImageTimerTimer() {
  if (FirstImageTick) {
    FirstImageTick = false;
    ShowBox->setGeometry(Origin.x(), Origin.y(), CW, CH);
    // The snapshot is taken now, when the window still shows only its black background: nothing
    // has been drawn into ShowBox yet.
    BackGround = QImage(std::max(CW, 0), std::max(CH, 0), ImageCanvas::kPixelFormat);
    BackGround.fill(palette().color(QPalette::Window));
    // ShowBox's screen is rendered straight into it, as a grab of the window would show it, with
    // no screen-sized copy in between.
    if (!BackGround.isNull())
      render(&BackGround, QPoint(), QRegion(Origin.x(), Origin.y(), CW, CH),
             RenderFlags(DrawWindowBackground | DrawChildren | IgnoreMask));
    Canvas.SnapshotTaken();
    Canvas.OpenDirect(LargestErase(SaverData.ImageWidth, SaverData.ImageHeight, CW, CH));
    StartOtherCanvases();
  }

  motion::SaverEffectStep(SaverData.Effect, Floating, Circle, Object, CW, CH, SaverData.Hsize,
                          SaverData.Vsize);

  const std::int64_t x = Object.x;
  const std::int64_t y = Object.y;
  const std::int64_t w = SaverData.ImageWidth;
  const std::int64_t h = SaverData.ImageHeight;
  eraseRect_ = Span(x - kMargin, y - kMargin, x + w + kMargin, y + h + kMargin);
  // The canvas restores R, draws the picture into it and takes R to the screen.
  Canvas.Draw(ImageCanvas::Composition{eraseRect_ & QRect(0, 0, CW, CH), Span(x, y, x + w, y + h),
                                       !Circle.CircleFinished});
  for (const auto& other : Others) {
    if (!other->canvas) continue;
    if (other->part) {
      // The first design's R and picture, where its window sees them.
      const QPoint at = other->screen.topLeft();
      other->canvas->Draw(
          ImageCanvas::Composition{eraseRect_.translated(at) & QRect(QPoint(), other->box->size()),
                                   Span(x, y, x + w, y + h).translated(at), !Circle.CircleFinished});
      continue;
    }
    motion::SaverEffectStep(SaverData.Effect, other->floating, other->circle, other->object,
                            other->screen.width(), other->screen.height(), other->w, other->h);
    const std::int64_t ox = other->object.x;
    const std::int64_t oy = other->object.y;
    const QRect r = Span(ox - kMargin, oy - kMargin, ox + other->w + kMargin, oy + other->h + kMargin);
    other->canvas->Draw(ImageCanvas::Composition{r & QRect(QPoint(), other->screen.size()),
                                                 Span(ox, oy, ox + other->w, oy + other->h),
                                                 !other->circle.CircleFinished});
  }
}

// ---- A folder of videos or pictures ----

namespace {

// The part of a picture of a folder that is shown: all of it but with Fit 2, which crops it centred
// to the screen's shape.
QImage PartShown(const QImage& loaded, const motion::Fitted& fitted) {
  const QRect shown(fitted.shown.Left, fitted.shown.Top, fitted.shown.Width, fitted.shown.Height);
  if (loaded.isNull() || !shown.isValid() || shown == loaded.rect()) return loaded;
  return loaded.copy(shown);
}

// The error a design's folder that cannot be read gets: the one its missing file gets, the folder
// named in its place.
[[noreturn]] void FolderUnreadable(const std::string& folder, bool video, files::ListingStatus status,
                                   files::SystemError error) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(files::NameForMessage(folder)));
  if (!video) throw TPictureError(QStringLiteral("Cannot open folder %1").arg(path).toStdString());
  const QString reason = error != 0 ? QString::fromStdString(std::system_category().message(error))
                                    : QString::fromUtf8(files::ListingStatusText(status));
  switch (status) {
    case files::ListingStatus::Missing:
      throw TMediaPlayerError(QStringLiteral("The video folder %1 does not exist").arg(path).toStdString());
    case files::ListingStatus::NotAFolder:
      throw TMediaPlayerError(QStringLiteral("%1 is not a folder").arg(path).toStdString());
    case files::ListingStatus::TooLong:
      throw TMediaPlayerError(
          QStringLiteral("The video folder name %1 is longer than the system takes").arg(path).toStdString());
    default:
      throw TMediaPlayerError(
          QStringLiteral("The video folder %1 cannot be read (%2)").arg(path, reason).toStdString());
  }
}

}  // namespace

void TSaverForm::StartFolder(std::int32_t storedW, std::int32_t storedH) {
  folderStoredW_ = storedW;
  folderStoredH_ = storedH;
  FolderShow::Setup setup;
  setup.folder = SaverData.Folder;
  setup.kind = SaverData.VideoImage ? files::MediaKind::Video : files::MediaKind::Picture;
  setup.order = SaverData.Order == static_cast<std::int32_t>(design::PlayOrder::Shuffled)
                    ? design::PlayOrder::Shuffled
                    : design::PlayOrder::ByName;
  setup.randomStart = SaverData.RandomStart;
  setup.seed = FolderSeed ? *FolderSeed : RunSeed();
  setup.pictureTime =
      std::chrono::seconds(std::clamp(SaverData.PictureSeconds, 1, design::kLongestPictureSeconds));
  setup.clock = FolderClock;
  FolderItems = new FolderShow(std::move(setup), this);
  FolderItems->OnItem = [this](const FolderShow::Item& item) { FolderItem(item); };
  const bool video = SaverData.VideoImage;
  FolderItems->OnUnreadable = [folder = SaverData.Folder, video](files::ListingStatus status,
                                                                 files::SystemError error) {
    FolderUnreadable(folder, video, status, error);
  };
  if (!video) {
    // ShowBox covers its screen from the show on, as for the design's one picture: shown later, over
    // a window on the screen, its first paint would come after the first tick's picture and hide it.
    ImageS->move(0, 0);
    ShowBox->setGeometry(Origin.x(), Origin.y(), CW, CH);
    ShowBox->show();
    MakeOtherBoxes();
    return FolderItems->Start();
  }
  MediaPlayer1->SetEnabled(true);
  MediaPlayer1->OnNextVerdict = [this] { MediaPlayer1NextVerdict(); };
  FolderItems->Fetch();
}

void TSaverForm::FolderOnScreensAgain() {
  if (!SaverData.VideoImage) {
    // The other monitors' surfaces went with the monitors as they were.
    MakeOtherBoxes();
    if (folderStarted_) FolderPicture(folderPicture_, true);
    return;
  }
  // The player's outputs for the monitors that are gone went with them; the ones plugged in get
  // theirs here. Until a video plays there is nothing to place.
  if (folderStarted_ && MediaPlayer1->IsOpen())
    MediaPlayer1->SetDisplayRect(PlaceFolderVideo(folderVideoSize_, true));
}

void TSaverForm::FolderItem(const FolderShow::Item& item) {
  if (!SaverData.VideoImage) return FolderPicture(item.picture, false);
  if (!folderStarted_) return FolderOpenFirst(item.name);
  // The video after the one playing, opened beside it.
  MediaPlayer1->PrepareNext(item.name);
}

void TSaverForm::FolderOpenFirst(const std::string& name) {
  MediaPlayer1->SetFileName(name);
  try {
    MediaPlayer1->Open();
  } catch (const TMediaPlayerError& error) {
    FolderItems->Failed(name, error.what());
    return FolderItems->Fetch();
  }
  // An Open given up while it waited: the form is going away.
  if (!MediaPlayer1->IsOpen()) return;
  folderStarted_ = true;
  MediaPlayer1->SetDisplay(SaverMovePanel);
  if (platform::VideoView* view = MediaPlayer1->View()) view->SetDirectToScreen(true);
  MediaPlayer1->Play();
  // Right after the display is set the player's own output stands at the video's own size.
  const platform::VideoView* ownView = MediaPlayer1->View();
  MediaPlayer1->SetDisplayRect(PlaceFolderVideo(ownView != nullptr ? ownView->size() : QSize(), true));
  if (SaverData.Effect != motion::EffectNone) VideoTimer->SetEnabled(true);
  FolderItems->Shown(name);
  FolderItems->Fetch();
}

void TSaverForm::FolderVideoEnded() {
  const TMPNotifyValues value = MediaPlayer1->NotifyValue();
  if (value == TMPNotifyValues::nvSuperseded || value == TMPNotifyValues::nvAborted) return;
  // Played through (or cut short while it played): the next one takes over as soon as it is ready;
  // until then the last frame stands.
  folderEnded_ = true;
  if (MediaPlayer1->NextFileState() == TMediaPlayer::NextState::Ready) FolderNextPlays();
}

void TSaverForm::MediaPlayer1NextVerdict() {
  if (FolderItems == nullptr) return;
  switch (MediaPlayer1->NextFileState()) {
    case TMediaPlayer::NextState::Failed:
      FolderItems->Failed(MediaPlayer1->NextFileName(), MediaPlayer1->NextError());
      FolderItems->Fetch();
      break;
    case TMediaPlayer::NextState::Ready:
      if (folderEnded_) FolderNextPlays();
      break;
    case TMediaPlayer::NextState::None:
    case TMediaPlayer::NextState::Opening:
      break;
  }
}

void TSaverForm::FolderNextPlays() {
  folderEnded_ = false;
  const std::string name = MediaPlayer1->NextFileName();
  const QSize own = MediaPlayer1->NextVideoSize();
  // The next video's first frame replaces the last one at once, at the place its own size gives.
  try {
    MediaPlayer1->PlayNext(PlaceFolderVideo(own, false));
  } catch (const TMediaPlayerError& error) {
    // It could not take over after all: the one after it is opened afresh.
    folderStarted_ = false;
    FolderItems->Failed(name, error.what());
    return FolderItems->Fetch();
  }
  FolderItems->Shown(name);
  FolderItems->Fetch();
}

motion::Fitted TSaverForm::FolderFit(QSize own, std::int32_t cw, std::int32_t ch) const {
  return PlaceOnScreen(own, folderStoredW_, folderStoredH_, cw, ch, SaverData.Fit, SaverData.Pos);
}

QRect TSaverForm::PlaceFolderVideo(QSize own, bool first) {
  folderVideoSize_ = own;
  const bool stored = SaverData.Fit == motion::FitStoredSize;
  // Without an effect every video stands at its own place; with one the panel goes on moving from
  // where it is, at the new video's size.
  const bool placed = first || SaverData.Effect == motion::EffectNone;
  const motion::Fitted fitted = FolderFit(own, CW, CH);
  SaverData.Hsize = fitted.drawn.Width;
  SaverData.Vsize = fitted.drawn.Height;
  if (placed) {
    Left = fitted.drawn.Left;
    Top = fitted.drawn.Top;
    motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
  }
  const QSize size(SaverData.Hsize, SaverData.Vsize);
  if (first || SaverMovePanel->size() != size) SaverMovePanel->resize(size);
  if (placed)
    SaverMovePanel->move(Coord(Origin.x() + std::int64_t{Object.x}),
                         Coord(Origin.y() + std::int64_t{Object.y}));
  SaverMovePanel->show();
  const QRect displayRect =
      stored ? QRect(0, 0, SaverData.Hsize, SaverData.Vsize) : WholePictureIn(fitted, own);
  // Every other monitor: a panel of its own with an output the one player feeds.
  for (const auto& other : Others) {
    motion::Fitted f = FolderFit(own, other->screen.width(), other->screen.height());
    if (other->part) {
      // The first design, as its window sees it; it moves with the first.
      f.drawn = motion::Rect{Left, Top, SaverData.Hsize, SaverData.Vsize};
      if (placed) other->object = Object;
    }
    other->w = f.drawn.Width;
    other->h = f.drawn.Height;
    if (other->panel == nullptr) {
      other->panel = new TPanel(other->window != nullptr ? other->window : this);
      other->panel->setObjectName(QStringLiteral("OtherMovePanel"));
      other->panel->setBevel(false);
      other->panel->setColor(palette().color(QPalette::Window));
      other->view = new platform::VideoView(other->panel);
      other->view->SetDirectToScreen(true);
      other->view->show();
      MediaPlayer1->AddOutput(other->view);
    }
    other->view->Place(other->part ? displayRect
                       : stored    ? QRect(0, 0, other->w, other->h)
                                   : WholePictureIn(f, own));
    if (placed && !other->part)
      motion::FloatStart(other->floating, other->object, motion::Position{f.drawn.Left, f.drawn.Top},
                         SaverData.HstepF, SaverData.VstepF);
    other->panel->setGeometry(Span(other->screen.x() + std::int64_t{other->object.x},
                                   other->screen.y() + std::int64_t{other->object.y},
                                   other->screen.x() + std::int64_t{other->object.x} + other->w,
                                   other->screen.y() + std::int64_t{other->object.y} + other->h));
    other->panel->show();
  }
  return displayRect;
}

void TSaverForm::FolderPicture(const QImage& picture, bool again) {
  // Placed at the anchor: the first picture, and the one shown when the monitors changed.
  const bool starting = !folderStarted_;
  const bool first = starting || again;
  folderStarted_ = true;
  folderPicture_ = picture;
  const bool stored = SaverData.Fit == motion::FitStoredSize;
  const bool placed = first || SaverData.Effect == motion::EffectNone;
  const QSize oldSize(SaverData.ImageWidth, SaverData.ImageHeight);
  const motion::Fitted fitted = FolderFit(picture.size(), CW, CH);
  SaverData.ImageWidth = fitted.drawn.Width;
  SaverData.ImageHeight = fitted.drawn.Height;
  SaverData.Hsize = SaverData.ImageWidth;
  SaverData.Vsize = SaverData.ImageHeight;
  Canvas.SetPicture(stored ? picture : PartShown(picture, fitted), SaverData.ImageWidth,
                    SaverData.ImageHeight);
  const bool resized = QSize(SaverData.ImageWidth, SaverData.ImageHeight) != oldSize;
  if (!first && !FirstImageTick) {
    // The picture kept composed for the direct put was the one before.
    Canvas.SnapshotTaken();
    // Where the picture before reached beyond the new one, the empty window comes back.
    if (resized) Canvas.Draw(ImageCanvas::Composition{eraseRect_ & QRect(0, 0, CW, CH), QRect(), false});
  }
  if (placed) {
    Left = fitted.drawn.Left;
    Top = fitted.drawn.Top;
    motion::FloatStart(Floating, Object, motion::Position{Left, Top}, SaverData.HstepF, SaverData.VstepF);
  }
  for (const auto& other : Others) {
    // A part of the first design shows the first's picture, where its window sees it.
    const motion::Fitted f =
        other->part ? fitted : FolderFit(picture.size(), other->screen.width(), other->screen.height());
    const QRect before = other->part ? eraseRect_.translated(other->screen.topLeft())
                                     : Span(other->object.x - kMargin, other->object.y - kMargin,
                                            other->object.x + std::int64_t{other->w} + kMargin,
                                            other->object.y + std::int64_t{other->h} + kMargin);
    const bool otherResized = other->w != f.drawn.Width || other->h != f.drawn.Height;
    other->w = f.drawn.Width;
    other->h = f.drawn.Height;
    other->canvas->SetPicture(stored ? picture : PartShown(picture, f), other->w, other->h);
    if (!first && !FirstImageTick) {
      other->canvas->SnapshotTaken();
      if (otherResized)
        other->canvas->Draw(
            ImageCanvas::Composition{before & QRect(QPoint(), other->box->size()), QRect(), false});
    }
    if (placed && !other->part)
      motion::FloatStart(other->floating, other->object, motion::Position{f.drawn.Left, f.drawn.Top},
                         SaverData.HstepF, SaverData.VstepF);
  }
  if (starting) {
    // All drawing happens in the ticks, as for the design's one picture.
    ImageTimer->SetEnabled(true);
    return;
  }
  // Shown again on monitors that changed: the next tick draws it on the empty window.
  if (again) return;
  // The new picture is on the screen at once, not at the next tick.
  ImageTimerTimer();
}

}  // namespace brisolet

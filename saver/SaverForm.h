#pragma once
// TSaverForm: the full-screen saver window. The framework shows it in saver mode, borderless over
// the primary screen (or inside a screen-saver host's window, at that window's size); it reads its
// own copy of the settings when it is constructed and sets everything else up when it is shown.
//
// Video mode: the video plays, over and over, in the black panel SaverMovePanel of Hsize x Vsize at
// the stored anchor; with an effect VideoTimer moves the panel. With a Fit other than 0 the panel
// takes the fitted size and place instead (motion/Fit.h), on the client area as the screen; with
// Fit 2 the video stands larger than the panel, which shows the centred part. As the saver's own
// window on an X screen with a video that stands still (no effect, Screens not 1), the window
// paints nothing through Qt: the frames are put straight on, the X server keeps the rest black (the
// window's background), and Qt keeps no backing store of the whole window.
//
// Screens: 0 shows the design on the window as it is given (the primary monitor; the framework's
// covers black out the others). 1 and 2 make the saver's window span all monitors at show time
// (under -root it does already): 2 places the design on the rectangle that bounds them, 1 gives
// every monitor a design of its own, placed, fitted and moved within that monitor's rectangle. On
// Wayland, where a window cannot reach beyond its output, every other output gets a full-screen
// window of the saver's own (the form stays on the primary's): with Screens 1 for a design of its
// own, with Screens 2 showing its part of the one design placed on the rectangle that bounds the
// outputs, the form showing the primary's part. Monitors plugged in or out, or changing their size
// or place, while the saver runs are followed: the window spans them again and the designs are
// placed anew, each from its anchor (ScreensChanged). In a host's window (-window-id) Screens 1 and
// 2 show as 0.
//
// Image mode: ImageTimer draws the picture at ImageWidth x ImageHeight at the anchor (with a Fit
// other than 0, at the fitted size and place; with Fit 2 only the centred part of the picture), and at each
// new position when an effect moves it. Each tick touches only the rectangle R around the picture
// (the picture's rectangle grown by 10 pixels on every side, at the position after the tick's
// step): R is restored from BackGround, the snapshot of the empty window taken on the first tick,
// the picture is drawn into it, and R alone goes to the screen. The handler works out R and the
// picture's place; the drawing is Canvas's (saver/ImageCanvas.h): on an X screen R is composed in a
// buffer of its own and put straight onto the window, past Qt's paint round; elsewhere (Qt's
// offscreen platform, Windows) it is composed in the window's backing store and reaches the screen
// with the paint.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "design/SaverSettings.h"
#include "motion/CircleMotion.h"
#include "motion/Effects.h"
#include "motion/Fit.h"
#include "motion/FloatMotion.h"
#include "platform/controls/Image.h"
#include "platform/controls/Panel.h"
#include "platform/framework/Form.h"
#include "platform/framework/ScrTimer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoView.h"
#include "saver/FolderShow.h"
#include "saver/ImageCanvas.h"
#include "saver/PaintBox.h"
#include "saver/ScreenSet.h"

namespace brisolet {

class TSaverForm : public platform::TScrForm {
  Q_OBJECT

 public:
  // Sets Purpose, reads the saver's copy of the settings (a missing or mistyped value raises
  // registry::RegistryError out of here), puts the command line's anchor and effect, if it gives
  // them, in place of the design's, and colours the video panel black. Opens nothing and
  // starts no timer.
  explicit TSaverForm(platform::TApplication* owner);

  // ---- Components, in the order the form declares them ----
  // Plays the video into SaverMovePanel. Invisible, no buttons; disabled until a video is opened.
  platform::TMediaPlayer* MediaPlayer1;
  // Carries the video picture and is what moves; black, no bevel, hidden until a video plays.
  platform::TPanel* SaverMovePanel;
  // Moves the panel in video mode; stored disabled.
  platform::TScrTimer* VideoTimer;
  // The form's picture control, inside SaverMovePanel; never shown, and given no picture: Canvas
  // holds the picture the ticks draw.
  platform::TImage* ImageS;
  // Draws (and moves) the picture in image mode; stored disabled.
  platform::TScrTimer* ImageTimer;
  // The visible drawing surface over the whole client area, shown in image mode. Of its own it
  // shows only the empty window (the form's black); the ticks' rectangles are composed into it.
  TPaintBox* ShowBox;
  // The snapshot of the empty window, client-sized, taken on the first image tick.
  QImage BackGround;
  // The image ticks' drawing onto ShowBox: R composed from BackGround and the picture, and put
  // straight onto the window or painted. Its Screen().Direct() is the direct put while the ticks
  // go that way: opened by the first image tick unless one is set before (a benchmark compares the
  // ways of putting), null where the platform offers none or once the window takes no more puts.
  ImageCanvas Canvas;

  // ---- Handlers ----
  void FormShow();
  void MediaPlayer1Notify();
  void VideoTimerTimer();
  void ImageTimerTimer();
  // The monitors changed while the design is shown with Screens 1 or 2: the designs are placed
  // again, on the monitors as they are now.
  void ScreensChanged();

  // The monitors the saver places its designs on and follows (not owned), in place of the system's;
  // to be given before the show.
  void UseScreens(ScreenSet* screens);

  // ---- State of the window, from construction to program end ----
  // The saver's copy of the settings (EffectSpeed lives only in the two timers' intervals). In
  // image mode Hsize and Vsize become ImageWidth and ImageHeight at show time; DiaMeter and
  // DiaMeter1 then hold the radii scaled to the screen.
  design::SaverCopy SaverData;
  // The size of the first screen the design is shown on, read once at show time: the client size,
  // but with Screens 1, where it is the primary monitor's (its place in the client is Origin).
  std::int32_t CW = 0;
  std::int32_t CH = 0;
  QPoint Origin;
  // The anchor position.
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  // The moving object's top-left corner, shared by both effects, and the two motions.
  motion::Position Object;
  motion::FloatMotion Floating;
  motion::ScreenCircleMotion Circle;
  // True until the first image tick has taken the snapshot.
  bool FirstImageTick = true;

  // With Screens 1 (and with Screens 2 on Wayland), the design on each monitor but the first: its screen (the
  // monitor, in the client's coordinates, or on Wayland in its own window's), the size shown and the motion,
  // as the members above hold them for the first; in video mode a panel with an output the one player feeds
  // (MediaPlayer1->AddOutput), in image mode a drawing surface over the monitor with its own snapshot and
  // canvas. Its panel, surface and window go with it.
  struct OtherScreen {
    OtherScreen() = default;
    OtherScreen(const OtherScreen&) = delete;
    OtherScreen& operator=(const OtherScreen&) = delete;
    ~OtherScreen();
    // On Wayland the output's own full-screen window that holds the panel or the surface; null
    // where they lie on the form.
    QWidget* window = nullptr;
    // True when it shows its window's part of the first design (Screens 2 on Wayland: one design
    // across the outputs' windows) instead of a design of its own; `screen` is then the first
    // design's screen in the window's coordinates, and the size and the motion are the first's.
    bool part = false;
    QRect screen;
    std::int32_t w = 0;
    std::int32_t h = 0;
    motion::Position object;
    motion::FloatMotion floating;
    motion::ScreenCircleMotion circle;
    platform::TPanel* panel = nullptr;
    platform::VideoView* view = nullptr;
    TPaintBox* box = nullptr;
    QImage background;
    std::unique_ptr<ImageCanvas> canvas;
  };
  std::vector<std::unique_ptr<OtherScreen>> Others;

  // ---- A folder of videos or pictures (SaverData.Folder set) ----
  // The folder's items in turn (saver/FolderShow.h), made at show time. In video mode each video
  // plays once through and the next one, prepared beside it while it plays (PrepareNext), takes
  // over at its end with no frame of black between them; a video that does not open is skipped.
  // In image mode each picture stands for PictureSeconds, the ticks moving it as they move the
  // one picture of a design. Size, anchor, effect, Fit and Screens apply to every item, Fit with
  // each item's own size.
  FolderShow* FolderItems = nullptr;
  // What the folder's show goes by, set before the show: the clock that paces the pictures (the
  // real one when null) and the seed of its order (one of its own for every run when none).
  platform::TScrClock* FolderClock = nullptr;
  std::optional<std::uint64_t> FolderSeed;
  // An item of the folder, as FolderItems hands it on.
  void FolderItem(const FolderShow::Item& item);
  // The verdict on the video prepared to play next.
  void MediaPlayer1NextVerdict();

  // R of the last image tick, as computed (not clipped to the window).
  QRect EraseRect() const { return eraseRect_; }
  // The picture as it is drawn on every tick: stretched once, at show time, to ImageWidth x
  // ImageHeight (mirrored for a negative size, as a stretching copy does). Empty for a picture too
  // large to keep stretched, which is then stretched on each tick, only where it reaches the screen.
  const QImage& StretchedPicture() const { return Canvas.StretchedPicture(); }

 private:
  // The screens the design is placed on, in the client's coordinates, the first one's design being
  // the one the members above hold. With Screens 1 or 2 the saver's own window first grows, at show
  // time, over the rectangle that bounds all monitors (the covers then have nothing left to cover):
  // Screens 2 gives that rectangle, Screens 1 each monitor's own, the primary's first. On Wayland
  // the window stays on its output, and the other outputs' designs go to windows of their own. In a
  // host's window, and with Screens 0, the window as it is.
  struct DesignScreen {
    QRect rect;
    // On Wayland, for a monitor but the first, the output whose own window shows the design.
    QScreen* output = nullptr;
    // The window shows its part of the first design (see OtherScreen::part).
    bool part = false;
  };
  std::vector<DesignScreen> PlaceOnMonitors();
  // Everything of the show that depends on the monitors: the screens, the sizes, the places, the
  // motions and the other monitors' panels or surfaces. The video is open and playing already, the
  // picture loaded.
  void PlaceDesigns();
  // The other monitors' drawing surfaces in image mode, each with its canvas, over its monitor (or
  // its window), for each that has none yet.
  void MakeOtherBoxes();
  // The other monitors' surfaces start from the empty window, the form's colour.
  void StartOtherCanvases();

  // The folder's part of the show: started once, by the first placement of the screens; the item
  // shown placed again, at its anchor, on monitors that changed; a video opened first, one taking
  // over from the one before, and a picture (`again`: the one shown, on monitors that changed);
  // where an item of `own` pixels goes on a screen of cw x ch.
  void StartFolder(std::int32_t storedW, std::int32_t storedH);
  void FolderOnScreensAgain();
  void FolderOpenFirst(const std::string& name);
  void FolderVideoEnded();
  void FolderNextPlays();
  QRect PlaceFolderVideo(QSize own, bool first);
  void FolderPicture(const QImage& picture, bool again);
  motion::Fitted FolderFit(QSize own, std::int32_t cw, std::int32_t ch) const;

  // From the first show on, the saver follows whether anybody can see it
  // (platform/os/DisplayState.h): while nobody can, the player is suspended and both timers held.
  void FollowDisplay();
  bool followsDisplay_ = false;

  void showEvent(QShowEvent* event) override;
  // None while the window paints nothing through Qt (Qt asks for it to paint on the screen).
  QPaintEngine* paintEngine() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QRect eraseRect_;
  // The monitors, the system's unless a test gives its own.
  std::unique_ptr<ScreenSet> systemScreens_;
  ScreenSet* screens_ = nullptr;
  // The settings as they were before the show put the first screen's sizes and radii in them; each
  // placement starts from these.
  std::optional<design::SaverCopy> asStored_;
  // The video's own size, as the player's output stood right after the display was set.
  QSize videoSize_;
  // The picture as loaded, in image mode.
  QImage loaded_;
  // True once the designs stand on the monitors and follow them.
  bool following_ = false;
  // The folder's state: the design's stored size, whether a video has been opened (or a picture
  // shown), and whether the video playing has ended, its last frame standing for the next one.
  std::int32_t folderStoredW_ = 0;
  std::int32_t folderStoredH_ = 0;
  bool folderStarted_ = false;
  bool folderEnded_ = false;
  // The window paints nothing through Qt (see the constructor).
  bool paintsOnScreen_ = false;
  // Its window, whose exposures it follows then.
  QPointer<QWindow> watchedWindow_;
  // The item shown: the video's own size, or the picture as loaded.
  QSize folderVideoSize_;
  QImage folderPicture_;
};

// The form, once created (TApplication::CreateForm fills it).
extern TSaverForm* SaverForm;

}  // namespace brisolet

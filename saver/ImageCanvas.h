#pragma once
// ImageCanvas: the image saver's drawing. The form's image tick hands it one composition a tick --
// R (the rectangle the picture leaves and enters), where the picture goes, and whether it is drawn
// -- and the canvas composes R from the snapshot of the empty window and the picture and takes R,
// and R alone, to the screen:
//   - straight onto the window (platform::ScreenPut) where it can: R is composed in a buffer of its
//     own, in the memory the X server reads, and put, past Qt's paint round. Over an empty window
//     of one colour (the form's black) R always shows the same picture -- the picture with a border
//     of that colour -- so it is composed once and the same memory is put on every tick, cut to
//     what of R lies in the window; and a tick whose R the screen already shows puts nothing, until
//     something may have painted over it (an exposure, a paint or flush by the system, a move) or 20
//     ticks have passed. A window that is not on the screen is not drawn on: its compositions wait,
//     and follow the system's paint when it comes (back). Nothing put this way is in Qt's backing
//     store, so a repaint by the system shows the empty window, and the picture is back with the
//     next tick;
//   - else (Qt's offscreen platform, Windows, or once the window takes no more puts) through the
//     surface's paint: R is composed in the window's backing store and reaches the screen with the
//     paint, each waiting composition in its order.
// A grab of the surface (a paint into anything but the window's store) shows the empty window and
// the latest tick's picture.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/ScreenPut.h"

class QPaintEvent;
class QPainter;
class QWidget;

namespace brisolet {

class ImageCanvas {
 public:
  // The pixel format of the snapshot and of the stretched picture: that of the window's backing
  // store, so that every copy of a composition is a plain copy of rows.
  static constexpr QImage::Format kPixelFormat = QImage::Format_RGB32;

  // One tick's composition.
  struct Composition {
    QRect erase;    // R, clipped to the window
    QRect picture;  // where the picture goes (normalized)
    bool drawn;     // false on the tick on which a spiral completes
  };

  // Draws onto `surface` (the form's ShowBox, which is to call Paint for its paints), restoring
  // from `snapshot` (the form's BackGround, read at every composition). Where the snapshot does not
  // reach lies the empty window, in the surface's window colour.
  ImageCanvas(QWidget* surface, const QImage& snapshot);
  ~ImageCanvas();
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  // The picture as loaded, shown at `width` x `height` (a negative extent mirrors it): stretched
  // once, now, unless it would be too large to keep so.
  void SetPicture(const QImage& loaded, std::int64_t width, std::int64_t height);
  // The stretched picture, in the window's pixel format; empty when the picture is stretched on
  // each composition, only where it reaches the screen.
  const QImage& StretchedPicture() const { return stretched_; }

  // Opens the direct way to the screen, with room for an R of up to `largest`, unless one is open
  // (or set with Screen().Replace); none where the platform offers none.
  void OpenDirect(QSize largest);
  // The way to the screen (its Direct() is null while the compositions go through the paint).
  platform::ScreenPut& Screen() { return screen_; }
  const platform::ScreenPut& Screen() const { return screen_; }

  // To be called once the snapshot has been taken (or changed): a snapshot of one colour, the
  // empty window's, lets the direct way compose R once and put the same picture on every tick.
  void SnapshotTaken();

  // One tick: composes R and takes it to the screen (see above).
  void Draw(const Composition& tick);
  // The surface's paint handler.
  void Paint(QPaintEvent* event);

 private:
  class WindowWatch;

  void Queue(const Composition& tick);
  // True when the screen still shows `tick` as the last put left it, so that it need not be put.
  bool StillShown(const Composition& tick);
  bool OnScreen() const;
  // The direct way: the compositions that waited for the window (false when the window took no
  // more puts), one composition, and what waits handed to the paint once the direct way is gone.
  bool PutPending();
  bool PutDirect(const Composition& tick);
  // The same, from the picture kept composed in the direct put's canvas; false (and nothing is
  // put) when the composition is not one that the kept picture shows.
  bool PutKept(const Composition& tick, bool& put);
  void Dropped();
  QColor Empty() const;
  void PaintEmpty(QPainter& painter, const QRegion& region) const;
  void Restore(QPainter& painter, const QRegion& region) const;
  void DrawPicture(QPainter& painter, const QRect& picture, const QRect& within) const;

  QWidget* surface_;
  const QImage& snapshot_;
  platform::ScreenPut screen_;
  QImage picture_;    // the loaded picture, mirrored as the stored size asks
  QImage stretched_;  // picture_ at the display size, in the window's pixel format
  std::vector<Composition> pending_;
  QRegion lost_;                // rectangles of compositions dropped while the window was not painted
  bool systemPainted_ = false;  // a paint by the system since the last direct put
  // Over an empty window of one colour (uniform_), every tick's R shows the same picture: the
  // stretched picture with a border of the empty colour `keptMargin_` wide, at the picture's
  // place. It is composed once in the direct put's canvas (keptOn_, which has made keptPuts_ puts
  // since) and each tick puts the part of it that R covers. Anything else put in between (or a new
  // direct put) takes the canvas, and the kept picture is composed again at the next tick.
  bool uniform_ = false;
  bool kept_ = false;
  const platform::DirectPut* keptOn_ = nullptr;
  std::uint64_t keptPuts_ = 0;
  int keptMargin_ = 0;
  // The last composition put from the kept picture, while the screen is known to show it
  // (keptOnScreen_), and how many ticks in a row have found it still shown.
  Composition keptShown_{};
  bool keptOnScreen_ = false;
  int stillShownTicks_ = 0;
  // Watches the window for what may show other pixels where the ticks put theirs (an exposure, a
  // flush of Qt's backing store, a move): the screen then no longer shows the last put for sure,
  // and windowTouched_ stays set until the next put, which first waits for Qt's own requests.
  std::unique_ptr<WindowWatch> watch_;
  bool windowTouched_ = true;
  void Touched();
  // The latest tick's composition (what a grab of the window shows).
  Composition latest_{};
  bool hasLatest_ = false;
};

}  // namespace brisolet

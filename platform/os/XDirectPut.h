#pragma once
// Pictures put straight onto the X window that shows a widget, through a connection of our own to
// the X server, past Qt's paint round (update, repaint manager, backing store, flush, and the wake-up
// of Qt's event reader for the flush's completion). For output that changes a small rectangle many
// times a second that round costs more than the pixels themselves.
//
// The pixels travel through shared memory (MIT-SHM) when the server can read the program's memory,
// in the request itself otherwise (a remote display, a server without the extension). What is put
// this way never enters Qt's backing store: when the system repaints the widget, the screen shows
// what the widget paints itself there, until the caller puts its picture again.
//
// There is one only for a widget on an X screen (Qt's xcb platform, unscaled, on a window with a
// plain 24-bit colour visual). Elsewhere -- Qt's offscreen platform, Windows -- OpenDirectPut gives
// none and the caller paints through Qt as usual.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

class QWidget;

namespace brisolet::platform {

class DirectPut {
 public:
  virtual ~DirectPut() = default;

  // A picture of `size` (QImage::Format_RGB32, each row exactly size.width() pixels) to compose into
  // and then put with PutCanvas. The memory is the one the server reads from, one of a ring of up
  // to eight: this waits, when it must, until the server has finished reading what the same memory
  // held a turn of the ring before (it usually has). The picture stays valid until the next Canvas
  // or Put; its contents are whatever was composed into that memory last, not cleared.
  virtual QImage& Canvas(QSize size) = 0;

  // Room for pictures of up to `largest`, made now rather than by the first Canvas that needs it
  // (which would first wait for the server to finish with the smaller memory).
  virtual void Reserve(QSize largest) = 0;

  // Puts the rectangle `source` of the last Canvas at `at` in the widget's coordinates (device
  // pixels), clipped to the widget (and by the X server to what of the window is visible; alien
  // child widgets in that rectangle are painted over). It returns once the request is on its way;
  // the server does the copying. One canvas may be put several times. False when the window cannot
  // be drawn on any more (the connection broke, the window was destroyed or replaced): the caller
  // then paints through Qt.
  virtual bool PutCanvas(const QRect& source, QPoint at) = 0;

  // The rectangle `source` of any picture put at `at` in the widget's coordinates: Canvas, a copy of
  // those rows (converted to Format_RGB32 when the picture has another format), PutCanvas.
  virtual bool Put(const QImage& image, const QRect& source, QPoint at) = 0;

  // The picture of the last Canvas, as it was composed (null before the first, and when the window
  // takes no more puts). It stays until the next Canvas or Put: a repaint of what was put (the
  // widget moved) may copy from it instead of composing the picture again.
  virtual const QImage* LastCanvas() const = 0;

  // Waits until the X server has carried out every put so far.
  virtual void Sync() = 0;
  // Waits until the X server has carried out what Qt itself has sent so far on its own connection
  // (its paints of the window), so that a put sent after this lands over them.
  virtual void SyncToolkit() = 0;

  // True when the pixels go through shared memory.
  virtual bool SharedMemory() const = 0;
  // How many puts have been sent.
  virtual std::uint64_t Puts() const = 0;
};

enum class DirectPutTransport {
  Best,   // shared memory when the server can use it, the pixels in the request otherwise
  Plain,  // always the pixels in the request (for comparing the two)
};

#ifdef Q_OS_WIN
// Windows has no X server; the caller paints through Qt.
inline std::unique_ptr<DirectPut> OpenDirectPut(QWidget*, DirectPutTransport = DirectPutTransport::Best) {
  return nullptr;
}
#else
// A direct put for the window that shows `widget` (the widget's own native window or that of its
// nearest native ancestor), or null when there is none to be had: not on Qt's xcb platform, no X
// server at $DISPLAY, a scaled widget, a widget with no native window yet, a window whose pixels are
// not 32-bit words of 8-bit red, green and blue in the program's byte order.
std::unique_ptr<DirectPut> OpenDirectPut(QWidget* widget,
                                         DirectPutTransport transport = DirectPutTransport::Best);
#endif

}  // namespace brisolet::platform

#include "platform/os/XDirectPut.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/X11.h"

namespace brisolet::platform {

namespace {

constexpr int kBytesPerPixel = 4;
// The shared memory holds a ring of pictures: one is composed while the server still reads those
// put before it. With two, a program that puts as fast as it can would often wait for the server
// (and pay for being woken up); with eight it hardly ever does. A ring of large pictures is kept
// within kRingBytes: a picture of which two do not fit (a full screen's, put once a video frame) has
// one picture of memory alone, as the server has long read it when the next frame is due.
constexpr std::size_t kMaxSlots = 8;
constexpr std::size_t kRingBytes = std::size_t{4} << 20;
// Where a picture starts inside the shared memory: on a cache line.
constexpr std::size_t kAlign = 64;
std::size_t Aligned(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
std::size_t Bytes(QSize size) {
  return static_cast<std::size_t>(std::max(size.width(), 0)) *
         static_cast<std::size_t>(std::max(size.height(), 0)) * kBytesPerPixel;
}

template <class T>
struct Freed {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Freed<T>>;

// True when pixels of `window` are 32-bit words 0x??RRGGBB in this machine's byte order, as
// QImage::Format_RGB32 holds them; `depth` is then the window's depth.
bool TakesRgb32(xcb_connection_t* c, xcb_window_t window, std::uint8_t* depth) {
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!geometry || !attributes) return false;
  *depth = geometry->depth;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const std::uint8_t ownOrder =
      QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != ownOrder) return false;
  bool wordPixels = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
    if (f.data->depth == *depth) wordPixels = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
  }
  if (!wordPixels) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
      if (d.data->depth != *depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != attributes->visual) continue;
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u &&
               v.data->green_mask == 0x00ff00u && v.data->blue_mask == 0x0000ffu;
      }
    }
  }
  return false;
}

class XDirectPut final : public DirectPut {
 public:
  XDirectPut(xcb_connection_t* c, xcb_window_t window, std::uint8_t depth, xcb_gcontext_t gc, QWidget* widget,
             QWidget* native)
      : c_(c), window_(window), depth_(depth), gc_(gc), widget_(widget), native_(native) {
    // A request carries at most this many bytes (BIG-REQUESTS is asked for here, once).
    maxRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4;
  }

  ~XDirectPut() override {
    if (!broken_) Sync();
    ReleaseSegment();
    xcb_free_gc(c_, gc_);
    xcb_disconnect(c_);
  }

  // Shared memory for a ring of pictures of up to `bytes` each; false (and none) when the server
  // cannot read it, after which the pixels always travel in the requests.
  bool MakeSegment(std::size_t bytes) {
    if (!sharedUsable_) return false;
    sharedUsable_ = false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (ext == nullptr || ext->present == 0) return false;
    completion_ = static_cast<std::uint8_t>(ext->first_event + XCB_SHM_COMPLETION);
    const std::size_t slot = Aligned(std::max<std::size_t>(bytes, kAlign));
    const std::size_t count = std::clamp<std::size_t>(kRingBytes / slot, 1, kMaxSlots);
    const int id = shmget(IPC_PRIVATE, count * slot, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* base = shmat(id, nullptr, 0);
    if (base == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    xcb_generic_error_t* error =
        xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, static_cast<std::uint32_t>(id), 1));
    // Gone as soon as both sides have let go of it, even if the program crashes.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
      std::free(error);
      shmdt(base);
      return false;
    }
    sharedUsable_ = true;
    seg_ = seg;
    base_ = static_cast<std::uint8_t*>(base);
    slotBytes_ = slot;
    slotCount_ = count;
    next_ = 0;
    for (std::size_t i = 0; i < slotCount_; ++i) slots_[i] = Slot{i * slot, 0, QImage()};
    return true;
  }

  void NoSharedMemory() { sharedUsable_ = false; }

  void Reserve(QSize largest) override {
    const std::size_t bytes = Bytes(largest);
    if (broken_ || bytes <= slotBytes_ || !sharedUsable_) return;
    // New memory, once the server has let go of the old.
    Sync();
    ReleaseSegment();
    MakeSegment(bytes);
  }

  QImage& Canvas(QSize size) override {
    // A larger picture than ever before gets new memory.
    Reserve(size);
    if (base_ == nullptr || broken_) {
      current_ = nullptr;
      if (plain_.size() != size) plain_ = QImage(size, QImage::Format_RGB32);
      return plain_;
    }
    Slot& slot = slots_[next_];
    next_ = (next_ + 1) % slotCount_;
    WaitFree(slot);
    slot.put = false;
    if (slot.image.size() != size) {
      slot.image = QImage(base_ + slot.offset, size.width(), size.height(), size.width() * kBytesPerPixel,
                          QImage::Format_RGB32);
    }
    current_ = &slot;
    return slot.image;
  }

  bool PutCanvas(const QRect& source, QPoint at) override {
    if (!Usable()) return false;
    const QImage& canvas = current_ != nullptr ? current_->image : plain_;
    // Clipped to the canvas, then to the widget; `landing` is where the clipped source's corner goes.
    QRect from = source & canvas.rect();
    const QPoint landing = at + (from.topLeft() - source.topLeft());
    const QRect to = QRect(landing, from.size()) & widget_->rect();
    if (to.isEmpty()) return true;
    from = QRect(from.topLeft() + (to.topLeft() - landing), to.size());
    const QPoint target = to.topLeft() + (native_ == widget_ ? QPoint() : widget_->mapTo(native_, QPoint()));
    // The server counts sizes and positions in 16 bits.
    constexpr int kMaxExtent = 0x7fff;
    if (current_ != nullptr && canvas.width() <= kMaxExtent && canvas.height() <= kMaxExtent) {
      xcb_shm_put_image(c_, window_, gc_, static_cast<std::uint16_t>(canvas.width()),
                        static_cast<std::uint16_t>(canvas.height()), static_cast<std::uint16_t>(from.x()),
                        static_cast<std::uint16_t>(from.y()), static_cast<std::uint16_t>(from.width()),
                        static_cast<std::uint16_t>(from.height()), static_cast<std::int16_t>(target.x()),
                        static_cast<std::int16_t>(target.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                        current_->put ? 0 : 1, seg_, static_cast<std::uint32_t>(current_->offset));
      // The first put of a canvas asks for the server's word when it has read the memory; the
      // same canvas put again does not (a picture put on every tick would cost the server an event
      // and the program a read each time), and its memory is then taken again only after a round
      // trip (WaitFree).
      if (current_->put)
        current_->unconfirmed = true;
      else
        ++current_->reading;
      current_->put = true;
    } else {
      PutPlain(canvas, from, target);
    }
    xcb_flush(c_);
    ++puts_;
    unsettled_ = true;
    // What the server has sent (the completions of earlier puts) is handled now, without waiting
    // for it: a canvas put again and again takes no new memory, so WaitFree would never see them.
    Drain(false, base_ != nullptr);
    return Usable();
  }

  bool Put(const QImage& image, const QRect& source, QPoint at) override {
    const QRect from = source & image.rect();
    if (from.isEmpty()) return Usable();
    const QImage converted = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                                 ? QImage()
                                 : image.copy(from).convertToFormat(QImage::Format_RGB32);
    const QImage& src = converted.isNull() ? image : converted;
    const QPoint origin = converted.isNull() ? from.topLeft() : QPoint();
    QImage& canvas = Canvas(from.size());
    const std::size_t rowBytes = static_cast<std::size_t>(from.width()) * kBytesPerPixel;
    for (int row = 0; row < from.height(); ++row)
      std::memcpy(canvas.scanLine(row), src.constScanLine(origin.y() + row) + origin.x() * kBytesPerPixel,
                  rowBytes);
    return PutCanvas(QRect(QPoint(), from.size()), at + (from.topLeft() - source.topLeft()));
  }

  const QImage* LastCanvas() const override {
    if (broken_) return nullptr;
    if (current_ != nullptr) return &current_->image;
    return plain_.isNull() ? nullptr : &plain_;
  }

  void Sync() override {
    if (broken_) return;
    // Nothing put since the last round trip: the server has carried it all out already (the
    // saver's panel moves more often than frames come, and each move waits here).
    if (!unsettled_) {
      Drain(false);
      return;
    }
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    unsettled_ = false;
    Drain(false);
  }

  void SyncToolkit() override {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* qt = x11->connection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
  }

  bool SharedMemory() const override { return base_ != nullptr; }
  std::uint64_t Puts() const override { return puts_; }

 private:
  struct Slot {
    std::size_t offset;
    int reading;  // puts of this picture that the server has not finished yet
    QImage image;
    bool put = false;          // put since it was last taken as the canvas
    bool unconfirmed = false;  // put without asking for a completion
  };

  bool Usable() {
    if (!broken_ &&
        (xcb_connection_has_error(c_) != 0 || !widget_ || !native_ || native_->internalWinId() != window_))
      broken_ = true;
    return !broken_;
  }

  // The pixels in the request, in bands of rows that fit into one request each.
  void PutPlain(const QImage& canvas, const QRect& from, QPoint target) {
    const std::size_t rowBytes = static_cast<std::size_t>(from.width()) * kBytesPerPixel;
    constexpr std::size_t kHeader = 24;
    const int bandRows = static_cast<int>(std::max<std::size_t>((maxRequestBytes_ - kHeader) / rowBytes, 1));
    const bool wholeRows = from.x() == 0 && from.width() == canvas.width();
    for (int top = 0; top < from.height(); top += bandRows) {
      const int rows = std::min(bandRows, from.height() - top);
      const std::uint8_t* data = canvas.constScanLine(from.y() + top);
      if (!wholeRows) {
        band_.resize(rowBytes * static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
          std::memcpy(band_.data() + rowBytes * static_cast<std::size_t>(r),
                      canvas.constScanLine(from.y() + top + r) + from.x() * kBytesPerPixel, rowBytes);
        data = band_.data();
      }
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(from.width()),
                    static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(target.x()),
                    static_cast<std::int16_t>(target.y() + top), 0, depth_,
                    static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(rows)), data);
    }
  }

  // Until the server has finished reading `slot`: first what has arrived, then, if need be, waiting.
  void WaitFree(Slot& slot) {
    if (slot.unconfirmed) {
      // Once the server has answered a request sent after them, it has carried out every put.
      Sync();
      for (Slot& s : slots_) s.unconfirmed = false;
    }
    if (slot.reading == 0) return;
    Drain(false);
    while (slot.reading > 0 && !broken_) Drain(true);
  }

  // Handles the events that have come (waiting for one when `wait`): a completion frees its picture;
  // an error means the window is gone (or never took our puts), and no completion will follow.
  // With `queuedOnly` only what the connection has already read (no system call).
  void Drain(bool wait, bool queuedOnly = false) {
    auto next = [&] { return queuedOnly ? xcb_poll_for_queued_event(c_) : xcb_poll_for_event(c_); };
    xcb_generic_event_t* event = wait ? xcb_wait_for_event(c_) : next();
    if (event == nullptr && wait) broken_ = true;
    while (event != nullptr) {
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == 0) {
        broken_ = true;
      } else if (type == completion_) {
        const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
        for (std::size_t i = 0; i < slotCount_; ++i)
          if (done->shmseg == seg_ && slots_[i].offset == done->offset && slots_[i].reading > 0)
            --slots_[i].reading;
      }
      std::free(event);
      event = next();
    }
    if (xcb_connection_has_error(c_) != 0) broken_ = true;
    if (broken_) {
      for (Slot& s : slots_) {
        s.reading = 0;
        s.unconfirmed = false;
      }
    }
  }

  void ReleaseSegment() {
    if (base_ == nullptr) return;
    if (xcb_connection_has_error(c_) == 0) xcb_shm_detach(c_, seg_);
    shmdt(base_);
    base_ = nullptr;
    slotBytes_ = 0;
    slotCount_ = 0;
    for (Slot& s : slots_) s = Slot{0, 0, QImage()};
    current_ = nullptr;
  }

  xcb_connection_t* c_;
  xcb_window_t window_;
  std::uint8_t depth_;
  xcb_gcontext_t gc_;
  QPointer<QWidget> widget_;
  QPointer<QWidget> native_;
  std::size_t maxRequestBytes_ = 0;
  bool broken_ = false;
  bool sharedUsable_ = true;
  std::uint64_t puts_ = 0;
  // Puts have been sent since the last round trip (Sync).
  bool unsettled_ = false;

  // Shared memory: the ring of pictures, each composed while the server may still read the others.
  std::uint8_t completion_ = 0;
  xcb_shm_seg_t seg_ = 0;
  std::uint8_t* base_ = nullptr;
  std::size_t slotBytes_ = 0;
  std::array<Slot, kMaxSlots> slots_{};
  std::size_t slotCount_ = 0;
  std::size_t next_ = 0;
  Slot* current_ = nullptr;

  // Without it: the canvas in ordinary memory, and rows gathered for a request.
  QImage plain_;
  std::vector<std::uint8_t> band_;
};

}  // namespace

std::unique_ptr<DirectPut> OpenDirectPut(QWidget* widget, DirectPutTransport transport) {
  if (widget == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  if (widget->devicePixelRatioF() != 1.0) return nullptr;
  QWidget* native = widget->internalWinId() != 0 ? widget : widget->nativeParentWidget();
  if (native == nullptr || native->internalWinId() == 0) return nullptr;
  const auto window = static_cast<xcb_window_t>(native->internalWinId());

  xcb_connection_t* c = XConnect();
  if (c == nullptr) return nullptr;
  std::uint8_t depth = 0;
  if (!TakesRgb32(c, window, &depth)) {
    xcb_disconnect(c);
    return nullptr;
  }
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_create_gc_checked(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures));
  if (error != nullptr) {
    std::free(error);
    xcb_disconnect(c);
    return nullptr;
  }
  auto put = std::make_unique<XDirectPut>(c, window, depth, gc, widget, native);
  // Room for small pictures to begin with (and the proof that the server can read our memory);
  // Reserve or a larger Canvas gets more.
  if (transport == DirectPutTransport::Best)
    put->MakeSegment(Bytes(QSize(128, 128)));
  else
    put->NoSharedMemory();
  return put;
}

}  // namespace brisolet::platform

#pragma once
// What the X server holds of a window, read back pixel by pixel through a connection of the test's
// own, and the first difference between two pictures: the tests that put pictures straight onto an
// X window check them this way.

#include <xcb/xcb.h>

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brisolet::saver_test {

inline QImage ReadWindow(xcb_window_t window, QSize size) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(size.width()),
                    static_cast<std::uint16_t>(size.height()), ~0u),
      nullptr);
  if (reply != nullptr) {
    const auto* data = xcb_get_image_data(reply);
    for (int y = 0; y < size.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::memcpy(row, data + static_cast<std::size_t>(y) * size.width() * 4,
                  static_cast<std::size_t>(size.width()) * 4);
      for (int x = 0; x < size.width(); ++x) row[x] |= 0xff000000u;
    }
    std::free(reply);
  }
  xcb_disconnect(c);
  return image;
}

// The first pixel where two pictures differ, as text; empty when they are equal.
inline std::string FirstDifference(const QImage& got, const QImage& want) {
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if (got.pixel(x, y) != want.pixel(x, y))
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
               QColor(got.pixel(x, y)).name().toStdString() + ", expected " +
               QColor(want.pixel(x, y)).name().toStdString();
  return {};
}

}  // namespace brisolet::saver_test

#pragma once
// The exposure of a window that has just been mapped, drawn once instead of twice (Qt's xcb
// platform). When one of our windows is mapped, the toolkit draws all of it at the map
// notification already, and the X server's own exposure events for that same map come after it
// and would have all of it put once more: a second full-screen put of the same pixels at the
// saver's start. This filter drops those exposures, and only those: the events the server
// generated in answer to the very request that mapped the window (the same sequence number as its
// map notification) and that lie inside the window the toolkit drew. Any later exposure (a window
// moved away from over ours, another map) comes with a later sequence number and goes through.
// Elsewhere than on xcb it does nothing.
//
// BlackFromTheMap, called before a black window of ours is shown, has the X server paint it black
// itself the moment it maps it, so the screen is black before the toolkit has drawn anything (the
// toolkit's first paint waits for its backing store of the window's size, made then).
//
// PaintWithFirstExposure, called right after a window of ours is shown, has the toolkit's own
// repaint of the whole shown window drawn with the window's first exposure instead of after it.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <cstdint>
#include <map>

class QWidget;

namespace brisolet::platform {

void BlackFromTheMap(QWidget* window);
void PaintWithFirstExposure(QWidget* window);

class MapExposureFilter : public QAbstractNativeEventFilter {
 public:
  MapExposureFilter();
  ~MapExposureFilter() override;
  MapExposureFilter(const MapExposureFilter&) = delete;
  MapExposureFilter& operator=(const MapExposureFilter&) = delete;

  // The decision on one event, as the X server sends it (32 bytes): true when it is to be dropped.
  // Public for the tests, which feed it events as a server would.
  bool Drops(const void* event);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool installed_ = false;
  // Our windows mapped, each with the sequence number of its latest map notification.
  std::map<std::uint32_t, std::uint16_t> mapped_;
};

}  // namespace brisolet::platform

#pragma once
// What the media-player tests share besides their videos: waiting while the event loop runs, a
// display window whose picture a grab reads, and the notifications as text.
#include <QColor>
#include <QDeadlineTimer>
#include <QPalette>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "platform/media/MediaPlayer.h"

namespace brisolet::test {

// Polls `done` every few ms while the event loop runs. (QTest::qWaitFor hands the event loop its
// whole remaining time at once, and with frames arriving all the time it would only come back once
// the video has ended: it would miss every frame but the last.)
template <class Predicate>
bool WaitUntil(Predicate done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

inline const char* NotifyName(platform::TMPNotifyValues value) {
  switch (value) {
    case platform::TMPNotifyValues::nvSuccessful:
      return "Successful";
    case platform::TMPNotifyValues::nvSuperseded:
      return "Superseded";
    case platform::TMPNotifyValues::nvAborted:
      return "Aborted";
    case platform::TMPNotifyValues::nvFailure:
      return "Failure";
  }
  return "?";
}

inline std::string Names(const std::vector<platform::TMPNotifyValues>& values) {
  std::string out;
  for (platform::TMPNotifyValues v : values) out += std::string(out.empty() ? "" : ",") + NotifyName(v);
  return out;
}

// A top-level window standing for ShowPanel or SaverMovePanel, magenta so that the picture is told
// from it.
class DisplayWindow : public QWidget {
 public:
  DisplayWindow() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(240, 180);
    show();
  }
  char At(QPoint point) { return ColourLetter(grab().toImage().pixelColor(point)); }
  char At(int x, int y) { return At(QPoint(x, y)); }
};

}  // namespace brisolet::test

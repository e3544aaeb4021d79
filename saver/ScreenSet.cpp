#include "saver/ScreenSet.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace brisolet {

SystemScreens::SystemScreens() {
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    Follow(screen);
    ChangedSoon();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &SystemScreens::ChangedSoon);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &SystemScreens::ChangedSoon);
  for (QScreen* screen : QGuiApplication::screens()) Follow(screen);
}

void SystemScreens::Follow(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &SystemScreens::ChangedSoon);
}

// A monitor plugged in or out brings several changes at once (the screen, its geometry, the
// primary); they are told once, after Qt has taken a removed screen off its list.
void SystemScreens::ChangedSoon() {
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(0, this, [this] {
    queued_ = false;
    emit Changed();
  });
}

std::vector<Monitor> SystemScreens::Monitors() const {
  std::vector<Monitor> monitors;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->geometry().isEmpty()) continue;
    Monitor m{screen->geometry(), screen};
    if (screen == primary)
      monitors.insert(monitors.begin(), m);
    else
      monitors.push_back(m);
  }
  return monitors;
}

}  // namespace brisolet

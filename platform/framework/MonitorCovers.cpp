#include "platform/framework/MonitorCovers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/framework/MapExposure.h"

namespace brisolet::platform {

std::vector<QRect> CoverRects(const QList<QRect>& screens, const QRect& saver) {
  std::vector<QRect> rects;
  for (const QRect& screen : screens) {
    if (screen.isEmpty()) continue;
    // Nothing beside the saver is covered twice: a monitor that overlaps one before it (a mirror
    // of it) adds only what is its own.
    QRegion own = QRegion(screen) - QRegion(saver);
    for (const QRect& r : rects) own -= QRegion(r);
    for (const QRect& part : own) rects.push_back(part);
  }
  return rects;
}

MonitorCovers::MonitorCovers(QWidget* saver) : saver_(saver) {
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    Follow(screen);
    UpdateSoon();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &MonitorCovers::UpdateSoon);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &MonitorCovers::UpdateSoon);
  for (QScreen* screen : QGuiApplication::screens()) Follow(screen);
  // The saver may take another rectangle once shown (a design across all monitors spans them).
  if (saver_) saver_->installEventFilter(this);
  Update();
}

bool MonitorCovers::eventFilter(QObject* watched, QEvent* event) {
  if (watched == saver_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
    UpdateSoon();
  return QObject::eventFilter(watched, event);
}

MonitorCovers::~MonitorCovers() = default;

void MonitorCovers::Follow(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &MonitorCovers::UpdateSoon);
}

// Several changes come together when a monitor is plugged in or out; the covers follow once they
// have settled, and only after Qt has taken a removed screen off its list.
void MonitorCovers::UpdateSoon() {
  if (updateQueued_) return;
  updateQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    updateQueued_ = false;
    Update();
  });
}

void MonitorCovers::Update() {
  if (!saver_) return;
  // On Wayland the compositor places every window: a cover asks for the full-screen state on its
  // monitor's output, one for each monitor but the saver's (and those that mirror it).
  const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
  std::vector<QRect> wanted;
  std::vector<QScreen*> onScreen;
  if (wayland) {
    const QScreen* own = saver_->screen();
    // The saver may show its design on other outputs too, in windows of its own.
    std::vector<const QScreen*> saverOutputs;
    for (const QWidget* child : saver_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isWindow() && !child->isHidden()) saverOutputs.push_back(child->screen());
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen == own || (own != nullptr && screen->geometry() == own->geometry())) continue;
      if (std::find(saverOutputs.begin(), saverOutputs.end(), screen) != saverOutputs.end()) continue;
      wanted.push_back(screen->geometry());
      onScreen.push_back(screen);
    }
  } else {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
    wanted = CoverRects(screens, saver_->geometry());
  }
  while (windows_.size() > wanted.size()) windows_.pop_back();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i == windows_.size()) {
      auto cover =
          std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                 Qt::X11BypassWindowManagerHint);
      cover->setObjectName(QStringLiteral("SaverCover"));
      cover->setWindowTitle(QStringLiteral("SaverCover"));
      cover->setAutoFillBackground(true);
      QPalette pal = cover->palette();
      pal.setColor(QPalette::Window, Qt::black);
      cover->setPalette(pal);
      cover->setCursor(Qt::BlankCursor);
      // The saver keeps the activation; a cover only hides its monitor.
      cover->setAttribute(Qt::WA_ShowWithoutActivating);
      windows_.push_back(std::move(cover));
    }
    QWidget* cover = windows_[i].get();
    if (wayland) {
      if (cover->screen() != onScreen[i]) {
        // A window moves to another output only while it is not shown.
        cover->hide();
        cover->setScreen(onScreen[i]);
      }
      cover->setGeometry(wanted[i]);
      cover->showFullScreen();
    } else {
      cover->setGeometry(wanted[i]);
      if (!cover->isVisible()) BlackFromTheMap(cover);
      cover->show();
      PaintWithFirstExposure(cover);
    }
    cover->raise();
  }
}

bool MonitorCovers::Owns(const QWidget* widget) const {
  if (widget == nullptr) return false;
  const QWidget* top = widget->window();
  for (const auto& cover : windows_)
    if (cover.get() == top) return true;
  return false;
}

bool MonitorCovers::OwnsWindow(const QWindow* window) const {
  for (const QWindow* w = window; w != nullptr; w = w->parent())
    for (const auto& cover : windows_)
      if (cover->windowHandle() == w) return true;
  return false;
}

std::vector<QWidget*> MonitorCovers::Windows() const {
  std::vector<QWidget*> shown;
  for (const auto& cover : windows_) shown.push_back(cover.get());
  return shown;
}

}  // namespace brisolet::platform

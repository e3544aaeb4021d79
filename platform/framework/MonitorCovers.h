#pragma once
// The black covers of the monitors beside the saver's.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class QScreen;
class QWindow;

namespace brisolet::platform {

// The rectangles that cover, in black, the monitors `screens` (virtual-desktop coordinates) apart
// from the saver's rectangle `saver`: each screen's area outside the saver's, in a few rectangles.
// A monitor that mirrors the saver's (the same area) needs none.
std::vector<QRect> CoverRects(const QList<QRect>& screens, const QRect& saver);

// Black borderless windows without a pointer over every monitor but the one the saver covers, kept
// in step with the monitors plugged in or out, with their geometry and with the saver's own
// rectangle while the saver runs; on Wayland also none over an output where a window of the
// saver's own (a top-level child of it) stands. The saver form itself knows nothing of them.
class MonitorCovers : public QObject {
  Q_OBJECT

 public:
  explicit MonitorCovers(QWidget* saver);
  ~MonitorCovers() override;

  // True for one of the covers (or a widget inside one).
  bool Owns(const QWidget* widget) const;
  bool OwnsWindow(const QWindow* window) const;
  // The covers now shown, for tests.
  std::vector<QWidget*> Windows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow(QScreen* screen);
  void UpdateSoon();
  void Update();

  QPointer<QWidget> saver_;
  std::vector<std::unique_ptr<QWidget>> windows_;
  bool updateQueued_ = false;
};

}  // namespace brisolet::platform

#pragma once
// Ending a saver on user input.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/framework/MonitorCovers.h"

namespace brisolet::platform {

// Watches the input that reaches `saver` (or any of its children, or the covers of the other
// monitors) and calls `onInput` once, at the first key press, mouse button, wheel turn, or movement
// of more than `threshold` pixels in either direction from `origin` (global coordinates; no
// threshold: movement is ignored; no origin, as on Wayland, where a program learns where the pointer
// is only from the motion over its own windows: the first movement sets it), and at the loss of activation to
// another program (activation moving between the saver and its covers is no loss). Input is swallowed.
class SaverInputWatch : public QObject {
  Q_OBJECT

 public:
  SaverInputWatch(QWidget* saver, std::optional<QPoint> origin, std::optional<int> threshold,
                  std::function<void()> onInput);
  ~SaverInputWatch() override;

  // The covers whose input counts as the saver's; null for none.
  void SetCovers(const MonitorCovers* covers) { covers_ = covers; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool Concerns(QObject* watched) const;
  void Fire();

  QPointer<QWidget> saver_;
  QPointer<const MonitorCovers> covers_;
  std::optional<QPoint> origin_;
  std::optional<int> threshold_;
  std::function<void()> onInput_;
  bool wasActive_ = false;
  bool fired_ = false;
};

}  // namespace brisolet::platform

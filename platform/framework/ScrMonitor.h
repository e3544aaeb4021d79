#pragma once
// TScrMonitor: the picture of a monitor (184 x 170: case, screen, stand). With Use smuPreview its
// screen hosts the saver's preview form while the dialog is shown; with Use smuCorners the user
// picks the hot corners by clicking the screen's corners.

#include <QString>
#include <QWidget>

#include "platform/framework/ScrSettings.h"

namespace brisolet::platform {

class TScrMonitor : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Use use READ use WRITE setUse)

 public:
  enum Use { smuPreview, smuCorners };
  Q_ENUM(Use)

  explicit TScrMonitor(QWidget* parent = nullptr);

  Use use() const { return use_; }
  void setUse(Use use);

  // The screen inside the picture, in the monitor's coordinates.
  static QRect ScreenRect();
  // The child that covers the screen: a preview form is hosted inside it.
  QWidget* ScreenArea() const { return screen_; }

  // The corner letters, as TScrSettings keeps them ("----": none chosen).
  QString corners() const { return corners_; }
  void setCorners(const QString& corners);
  // The corner a click at `pos` picks, or -1 when it is none (only with smuCorners).
  int cornerAt(const QPoint& pos) const;

 signals:
  // The user changed a corner; corners() holds the new letters.
  void cornersChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Use use_ = smuCorners;
  QString corners_ = QStringLiteral("----");
  QWidget* screen_;
};

}  // namespace brisolet::platform

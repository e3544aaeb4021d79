#pragma once
// TPanel: a plain panel with a centred caption, a background colour and a raised outer bevel, as
// the forms use it for their preview areas (ShowPanel, EffectsPanel, ImagePanel) and the credits.

#include <QColor>
#include <QFrame>
#include <QString>

namespace brisolet::platform {

class TPanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString caption READ caption WRITE setCaption)
  Q_PROPERTY(QColor color READ color WRITE setColor RESET setButtonFaceColor)
  Q_PROPERTY(bool bevel READ bevel WRITE setBevel)

 public:
  explicit TPanel(QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

  // The panel's colour starts as the system's button-face colour.
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void setButtonFaceColor();
  bool isButtonFaceColor() const { return buttonFace_; }

  bool bevel() const { return bevel_; }
  void setBevel(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString caption_;
  QColor color_;
  bool buttonFace_ = true;
  bool bevel_ = true;
};

}  // namespace brisolet::platform

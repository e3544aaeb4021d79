#pragma once
// TStatusBar: a status bar in simple mode, one sunken text across the whole bar.

#include <QString>
#include <QWidget>

namespace brisolet::platform {

class TStatusBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString simpleText READ simpleText WRITE setSimpleText)

 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  QString simpleText() const { return simpleText_; }
  void setSimpleText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString simpleText_;
};

}  // namespace brisolet::platform

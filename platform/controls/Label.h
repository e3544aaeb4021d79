#pragma once
// TLabel: a label that, like the forms' labels, takes the size of its text (auto-size) unless it is
// word-wrapped to a fixed box. Its top-left corner stays where the form put it.

#include <QLabel>

namespace brisolet::platform {

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

 public:
  explicit TLabel(QWidget* parent = nullptr);

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);

  // Hides QLabel::setText so that an auto-sized label follows every new text; the forms and uic
  // call it through a TLabel pointer.
  void setText(const QString& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void adjustToText();
  bool autoSize_ = true;
};

}  // namespace brisolet::platform

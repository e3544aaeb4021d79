#pragma once
// TLabel: a label that, like the forms' labels, takes the size of its text (auto-size) unless it is
// word-wrapped to a fixed box. Its top-left corner stays where the form put it.

#include <QLabel>
#include <QString>

class QFontMetrics;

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

  // Shows a file's path in a column `width` pixels wide: a path that does not fit loses the middle
  // of its folders to an ellipsis, so that the file name stays readable (ElidePath); the whole
  // path is the label's tooltip. setText ends it.
  void SetPathText(const QString& path, int width);
  // The path given to SetPathText, or "" when the label shows plain text.
  QString Path() const { return path_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void AdjustToText();
  void ShowPath();
  bool autoSize_ = true;
  QString path_;
  int pathWidth_ = -1;  // the column's width while a path is shown
};

// `path` as it fits into `width` pixels of `metrics`' font: whole when it fits; else the start of
// the path, an ellipsis and the last "/" or "\" with the file name ("/home/ann/…/holiday.bmp"),
// with as much of the start as fits; when not even "…/" and the file name fit, the file name from
// its start, cut at the right with an ellipsis. A name without a folder loses its middle.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace brisolet::platform

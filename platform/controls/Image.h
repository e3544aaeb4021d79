#pragma once
// TImage: the picture control. It holds one picture and draws it at its natural size in its
// top-left corner, or stretched to the control's size. With auto-size on, the control takes the
// picture's natural size (nothing happens while it holds no picture).

#include <QPixmap>
#include <QWidget>
#include <string>

namespace brisolet::platform {

class TImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
  Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
  Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)

 public:
  explicit TImage(QWidget* parent = nullptr);

  // Loads the picture from a file, chosen by its extension; a file that cannot be read, or is no
  // picture of a known kind, raises the class library's error and leaves the control as it was.
  // `fileName` as the toolkit holds it, converted to the system's bytes with its file-name codec
  // (QFile::encodeName); a name kept as bytes (the store's, a design file's) goes to the second
  // form unconverted.
  void LoadFromFile(const QString& fileName);
  void LoadFromFile(const std::string& fileName);

  QPixmap picture() const { return picture_; }
  void setPicture(const QPixmap& picture);
  bool HasPicture() const { return !picture_.isNull(); }

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  bool stretch() const { return stretch_; }
  void setStretch(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // With auto-size on, takes the picture's natural size.
  void FitToPicture();

  QPixmap picture_;
  bool autoSize_ = false;
  bool stretch_ = false;
};

}  // namespace brisolet::platform

#pragma once
// TUpDown: a pair of arrow buttons with a 16-bit signed position inside a range. Its click event
// comes only from the user's clicks on the arrows; setting the position from code raises nothing,
// so a form can put stored values into it without running its handlers.

#include <QString>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

namespace brisolet::platform {

enum class UDBtnType { btNext, btPrev };

class TUpDown : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
  Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
  Q_PROPERTY(int position READ position WRITE setPosition)
  Q_PROPERTY(bool wrap READ wrap WRITE setWrap)
  Q_PROPERTY(QString associate READ associateName WRITE setAssociateName)

 public:
  explicit TUpDown(QWidget* parent = nullptr);

  int minimum() const { return min_; }
  int maximum() const { return max_; }
  void setMinimum(int value);
  void setMaximum(int value);

  // The position is a 16-bit signed number: a value from code is cut to 16 bits, as the control
  // stores it, and then held inside the range. A form reads it back on the next click.
  std::int16_t position() const { return pos_; }
  void setPosition(int value);

  bool wrap() const { return wrap_; }
  void setWrap(bool on) { wrap_ = on; }

  // The edit whose text follows the position (found by its object name in the same window). Before
  // a click steps, a number typed into it becomes the position.
  QString associateName() const { return associateName_; }
  void setAssociateName(const QString& name) { associateName_ = name; }
  QLineEdit* Associate() const;

  // What a user's click on one arrow does, also used by the arrows themselves.
  void StepBy(UDBtnType button);

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 signals:
  // The user clicked an arrow; the position has already moved (or stood at its limit).
  void clicked(brisolet::platform::UDBtnType button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static std::int16_t clampTo16(int value);
  std::int16_t ClampToRange(int value) const;
  void ShowInAssociate();

  std::int16_t min_ = 0;
  std::int16_t max_ = 100;
  std::int16_t pos_ = 0;
  bool wrap_ = false;
  QString associateName_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace brisolet::platform

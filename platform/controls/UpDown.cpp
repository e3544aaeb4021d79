/*
 * Steps a 16-bit position inside a range and mirrors it in a line edit found by name. An arrow
 * click goes through StepBy, which first takes over a typed number, then steps, writes the result
 * back and emits clicked; setPosition writes to the edit without emitting.
 */
#include "platform/controls/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace brisolet::platform {

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (QToolButton* b : {up_, down_}) {
    // A held arrow keeps sending clicked, so each repeat is a full step.
    b->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(5, 5));
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  connect(up_, &QToolButton::clicked, this, [this] { StepBy(UDBtnType::btNext); });
  connect(down_, &QToolButton::clicked, this, [this] { StepBy(UDBtnType::btPrev); });
}

// Wraps rather than saturates: 70000 becomes 4464 and 40000 becomes -25536.
std::int16_t TUpDown::clampTo16(int value) {
  // Keep the low 16 bits as a signed number, as the control's position register does.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(value) & 0xFFFFu));
}

// The bounds may be set in either order; std::clamp needs the lower one first.
std::int16_t TUpDown::ClampToRange(int value) const {
  const int lo = std::min<int>(min_, max_);
  const int hi = std::max<int>(min_, max_);
  return static_cast<std::int16_t>(std::clamp(value, lo, hi));
}

void TUpDown::setMinimum(int value) {
  min_ = clampTo16(value);
  pos_ = ClampToRange(pos_);
}

void TUpDown::setMaximum(int value) {
  max_ = clampTo16(value);
  pos_ = ClampToRange(pos_);
}

void TUpDown::setPosition(int value) {
  pos_ = ClampToRange(clampTo16(value));
  ShowInAssociate();
}

// Looked up afresh on each call, so the edit may be created after the name is set; null when
// nothing matches.
QLineEdit* TUpDown::Associate() const {
  if (associateName_.isEmpty()) return nullptr;
  return window()->findChild<QLineEdit*>(associateName_);
}

void TUpDown::ShowInAssociate() {
  if (QLineEdit* edit = Associate()) edit->setText(QString::number(pos_));
}

void TUpDown::StepBy(UDBtnType button) {
  if (QLineEdit* edit = Associate()) {
    bool ok = false;
    const int typed = edit->text().toInt(&ok);
    // Text that is no int leaves the position as it was.
    if (ok) pos_ = ClampToRange(clampTo16(typed));
  }
  const int lo = std::min<int>(min_, max_);
  const int hi = std::max<int>(min_, max_);
  // Held as an int, so a step past 32767 cannot overflow before the limits are applied. With range
  // 0 to 100 and wrap on, 100 steps up to 101 and becomes 0; with wrap off it stays 100.
  int next = pos_ + (button == UDBtnType::btNext ? 1 : -1);
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  pos_ = static_cast<std::int16_t>(next);
  ShowInAssociate();
  // The event comes for every click, also when the position already stood at its limit.
  emit clicked(button);
}

void TUpDown::resizeEvent(QResizeEvent*) {
  const int h = height();
  const int top = h / 2;
  up_->setGeometry(0, 0, width(), top);
  down_->setGeometry(0, top, width(), h - top);
}

}  // namespace brisolet::platform

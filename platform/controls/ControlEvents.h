#pragma once
// The event rules the forms' handlers rely on, mapped onto Qt's signals. Each handler runs under
// Guard, so an exception in it shows the error box and the program goes on.
//
// - A radio button that becomes selected, by the user or by code, has already deselected its
//   siblings when its click handler runs; selecting the selected one again runs nothing.
// - A check box runs its click handler on every change of its tick, by the user or by code, and
//   never when code sets the tick it already has.
// - A scroll bar set from code clamps the value into its range and runs its change handler only
//   when the position changes; so do a user's moves and a change of range that moves the position.
//   A bar wired this way is a tab stop and answers the keys as the class library's bar does, each
//   a move of the user's: Left and Up one small step back, Right and Down one forward, Page Up and
//   Page Down one large step, Home and End to the minimum and the maximum. A disabled bar takes
//   neither the focus nor keys.
// A push button's click is bound by its form (framework/Form.h: BindButton, ConnectClick).

#include <QObject>
#include <functional>

class QCheckBox;
class QRadioButton;
class QScrollBar;

namespace brisolet::platform {

using THandler = std::function<void()>;

void OnRadioClick(QRadioButton* button, QObject* context, THandler handler);
void OnCheckClick(QCheckBox* box, QObject* context, THandler handler);
void OnScrollChange(QScrollBar* bar, QObject* context, THandler handler);

}  // namespace brisolet::platform

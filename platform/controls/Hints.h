#pragma once
// Hints: every control may carry a hint "short|long" (the dynamic property "hint") and a flag
// "showHint". Where the flag is on, the tooltip shows the short part. The long part goes to the
// application's current hint (framework/HintRouter.h).

#include <QString>

class QWidget;

namespace brisolet::platform {

// The text before the first "|", or the whole hint when it has none.
QString GetShortHint(const QString& hint);
// The text after the first "|", or the whole hint when it has none.
QString GetLongHint(const QString& hint);

// The hint a control stores itself ("" when it has none).
QString OwnHint(const QWidget* control);
// The hint of the control, or of its nearest enclosing control that has one; "" when none has.
QString EffectiveHint(const QWidget* control);

// Gives every control under `root` (and root itself) whose tooltip is on the short part of its
// hint as its tooltip.
void ApplyHintTooltips(QWidget* root);

}  // namespace brisolet::platform

#pragma once
// The classic desktop look the forms were laid out for: group boxes whose frame runs through the
// middle of their title, sunken edits, square buttons. Qt's "Windows" style draws it on every
// platform; the dialog and each of its controls use it, whatever the application's style is.

class QWidget;

namespace brisolet::platform {

// Gives `root` and every control inside it the classic style (one style object for the process).
void ApplyClassicStyle(QWidget* root);

}  // namespace brisolet::platform

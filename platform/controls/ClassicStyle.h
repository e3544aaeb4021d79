#pragma once
// The classic desktop look the forms were laid out for: group boxes whose frame runs through the
// middle of their title, sunken edits, square buttons, in the forms' narrow face. Qt's "Windows"
// style draws it on every platform; the dialog and each of its controls use it, whatever the
// application's style is.

class QString;
class QWidget;

namespace brisolet::platform {

// Gives `root` and every control inside it the classic style (one style object for the process).
void ApplyClassicStyle(QWidget* root);

// The forms are laid out in "Liberation Sans Narrow", which Windows does not have: the program
// brings it as font files in a "fonts" folder beside the executable (or in ../share/brisolet/fonts
// from it) and adds them to the application's fonts before any form is made, so that a system
// without the face lays the dialog out as one with it does. Returns how many files were added.
int AddShippedFonts();
// Adds every TrueType file (*.ttf) of `folder`; returns how many were added.
int AddFontsFrom(const QString& folder);

}  // namespace brisolet::platform

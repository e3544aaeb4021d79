#pragma once
// What the designer's pages share, owned by TConfigForm: the controls of the one form description,
// the one working copy of the design, and the loading guard. Each page class derives from
// TDesignerPage, which holds these three by reference, so a page reads and writes them under the
// names the handlers have always used (ui->ShowPanel, WorkingCopy.Hsize, LoadingGuard) without
// knowing the dialog.

#include <QObject>

#include "design/SaverSettings.h"

namespace Ui {
class ConfigForm;
}

namespace brisolet {

class TDesignerContext {
 public:
  explicit TDesignerContext(Ui::ConfigForm* form) : ui(form) {}
  TDesignerContext(const TDesignerContext&) = delete;
  TDesignerContext& operator=(const TDesignerContext&) = delete;

  // The controls of forms/ConfigForm.ui, by their names.
  Ui::ConfigForm* const ui;
  // The designer's working copy of the design; every page edits it, only OK stores it.
  design::SaverSettings WorkingCopy;
  // True while code fills controls from the working copy: the change handlers that would write a
  // control's (possibly clamped) value back into the design return at once. True from the start
  // until the opening fill has finished.
  bool LoadingGuard = true;
};

// Raises the loading guard for one fill and lowers it again however the fill ends.
class RaisedGuard {
 public:
  explicit RaisedGuard(bool& guard) : guard_(guard) { guard_ = true; }
  ~RaisedGuard() { guard_ = false; }
  RaisedGuard(const RaisedGuard&) = delete;
  RaisedGuard& operator=(const RaisedGuard&) = delete;

 private:
  bool& guard_;
};

// The base of the page classes. A page is a QObject so that it is the context of the connections
// it makes: they go with the page, before the dialog's controls do.
class TDesignerPage : public QObject {
 protected:
  explicit TDesignerPage(TDesignerContext& context)
      : ui(context.ui), WorkingCopy(context.WorkingCopy), LoadingGuard(context.LoadingGuard) {}

  Ui::ConfigForm* const ui;
  design::SaverSettings& WorkingCopy;
  bool& LoadingGuard;
};

}  // namespace brisolet

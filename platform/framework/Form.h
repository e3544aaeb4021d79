#pragma once
// The form bases, as the program's forms see them.
//
//   TForm        a plain form (QDialog underneath): OnShow, a modal result, ShowModal. The alert
//                window is one. Not filed by the controller.
//   TScrBase     the framework mix-in carrying Purpose. It is no QObject: the controller finds it
//                with dynamic_cast<TScrBase*>(widget).
//   TScrForm     QWidget + TScrBase: the saver and preview windows derive from it.
//   TScrDialog   TForm + TScrBase: the configuration dialog derives from it.
//
// A form's constructor takes its owner, the application (TApplication::CreateForm passes it), and
// sets Purpose after the base is built:
//
//   TSaverForm::TSaverForm(TApplication* owner) : TScrForm(owner) {
//     Purpose = smSaver;
//     OnShow = [this] { FormShow(); };
//   }
//
// OnShow runs every time the form is shown, after the framework has given it its final size and
// parent, so FormShow may read width() and height() as the client size. It follows the form's own
// visibility: a form inside another window (the preview inside the designer's page) that becomes
// visible again only because its page or window does gets no second OnShow; only a form that was
// hidden itself (hide(), setVisible(false)) and is shown again does. When the form is shown by its
// own show() (setVisible), OnShow runs at its end, once the form's window is up (Qt's show event
// comes before the window is shown): a handler that waits there (the video's Open) waits with the
// window on the screen, painted as the waiting serves its paints. An exception out of it is
// shown in the error box once the form is on the screen, and the form stays shown.

#include <QDialog>
#include <QEventLoop>
#include <QWidget>
#include <functional>

#include "platform/framework/ScrMode.h"

class QAbstractButton;

namespace brisolet::platform {

class TApplication;

// Modal results, as buttons carry them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// When a form's OnShow is due and when it runs (see above).
struct TOwnShow {
  bool due = true;       // the form was hidden itself since its last OnShow
  bool showing = false;  // inside the form's own setVisible(true)
  bool pending = false;  // the show event came inside it: OnShow runs at its end
};

class TForm : public QDialog {
  Q_OBJECT

 public:
  explicit TForm(TApplication* owner);

  TApplication* Owner() const { return owner_; }

  // The show handler (FormShow).
  std::function<void()> OnShow;

  // Shows the form modally; returns its modal result when it closes.
  int ShowModal();

  // Setting a non-zero modal result closes a modally shown form once the handler running now has
  // finished (at once when no handler runs). A handler may set it back to mrNone to stay open.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);

  // Wires a button: a click sets the form's modal result to `modalResult` (unless mrNone), then runs
  // `onClick` through Guard; the form closes after the handler has finished, whether or not it
  // succeeded.
  void BindButton(QAbstractButton* button, int modalResult, std::function<void()> onClick = {});

  // Escape and the close box come here: they close with mrCancel.
  void reject() override;
  void accept() override;
  void done(int result) override;
  void setVisible(bool visible) override;

  // Makes the form's controls, once. A form a mode may never show (the designer while the saver
  // runs) need not pay for them at start: it leaves them to its first show, which makes them first.
  void EnsureContents();

 protected:
  void showEvent(QShowEvent* event) override;
  // What EnsureContents makes; a form that builds everything in its constructor has nothing here.
  virtual void MakeContents() {}

 private:
  void CloseIfResult();

  bool contentsMade_ = false;

  TOwnShow show_;
  // ShowModal's loop while it runs.
  QEventLoop* modalLoop_ = nullptr;

  TApplication* owner_;
  int modalResult_ = mrNone;
  int handlerDepth_ = 0;
  bool closeQueued_ = false;
};

// Runs `onClick` through Guard on every click of `button`: for the buttons without a modal result.
void ConnectClick(QAbstractButton* button, std::function<void()> onClick);

class TScrBase {
 public:
  virtual ~TScrBase() = default;
  TScrBase(const TScrBase&) = delete;
  TScrBase& operator=(const TScrBase&) = delete;

  // The mode this form serves; smNone (never filed) until the form's constructor sets it.
  TScrMode Purpose = smNone;

 protected:
  TScrBase() = default;
};

class TScrForm : public QWidget, public TScrBase {
  Q_OBJECT

 public:
  explicit TScrForm(TApplication* owner);

  TApplication* Owner() const { return owner_; }

  // The show handler (FormShow).
  std::function<void()> OnShow;

  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TApplication* owner_;
  TOwnShow show_;
};

class TScrDialog : public TForm, public TScrBase {
  Q_OBJECT

 public:
  explicit TScrDialog(TApplication* owner);

  // Where the controller runs the saver's preview while the dialog is shown: the screen area of the
  // dialog's monitor picture whose use is the preview. The monitor picture registers it; without one
  // no preview runs. The controller makes the preview form a child of this widget, sized to it, when
  // the dialog shows, and detaches it again when the dialog closes.
  QWidget* PreviewArea() const { return previewArea_; }
  void SetPreviewArea(QWidget* area) { previewArea_ = area; }

 private:
  QWidget* previewArea_ = nullptr;
};

}  // namespace brisolet::platform

#pragma once
// The controller. The configuration dialog creates it as one of its components; the application
// does not show a form by itself. At construction it queues its dispatch, which therefore runs once
// the application's event loop runs (TApplication::Run) and sees every form the application has
// created:
//
//   1. every form of the application that is a framework form is filed under its Purpose
//      (Dispatch.h has the rules);
//   2. the application's command line is taken (TApplication::CommandLine, read once by main());
//   3. the first filed form of the mode's look-up order is presented, and the program ends when the
//      mode ends:
//      - saver ("/s"): borderless over the primary screen, above every window, the pointer hidden;
//        every other monitor black under a cover of its own (MonitorCovers.h), input
//        over which counts as over the saver; closed by a key, a mouse button, the wheel, a
//        movement beyond the user's mouse sensitivity (ScrSettings.h) or the loss of activation
//        to another program; while it is shown the keyboard and the pointer are its own (an X
//        grab, SaverGrab.h), let go while an error box of ours stands over it;
//      - preview ("/p ID"): a borderless child of a window made inside window ID, at its size and
//        following it; ends within a second of that window's destruction;
//      - configuration ("/c", "/c:ID", nothing): the dialog, modally; the window ID, or for "/c" the
//        active window, is its owner (transient parent); ends when the dialog closes. While it is
//        shown, the preview form (smSPConfig, smSPreview, smSaver) runs inside the dialog's
//        PreviewArea;
//      - the screen-saver host's window (-window-id ID, XSCREENSAVER_WINDOW) or its root window
//        (-root): the saver form inside that window at its size, following it, with no input of its
//        own;
//      - password change ("/a"), help, usage errors: nothing of ours is shown.
//   The loop's code is 0, 2 after a usage error, 1 when the window to draw into does not exist
//   (CommandLine.h). SIGTERM and SIGINT end the event loop cleanly in every mode, and end a saver
//   for sure (TerminationSignals.h, which main() installs for the mode before the forms are made).
//   On Windows the system is told that a screen saver runs while
//   the saver is shown, and a close of its window by anyone ends it too.
//
// Just before a form is shown, the application's OnPresent runs with it (the start-up benchmark's
// build of the program watches the first paint that way).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/framework/CommandLine.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/Form.h"

namespace brisolet::platform {

class TApplication;
class ForeignWindowWatcher;
class MonitorCovers;
class FpsMeter;
class SaverGrab;
class MapExposureFilter;
class SaverInputWatch;

class TScrControl : public QObject {
  Q_OBJECT

 public:
  // `app` defaults to TApplication::Current().
  explicit TScrControl(QObject* owner, TApplication* app = nullptr);
  ~TScrControl() override;

  // Clearing it before the event loop runs keeps the queued dispatch from running (tests call
  // Execute themselves).
  bool AutoExecute = true;

  // Files the forms and presents by the application's command line.
  void Execute();
  // The same with a given command.
  void Execute(const Command& command);

  // The form presented by the last Execute, or null.
  QWidget* Presented() const { return presented_; }

  // Whether `app`'s command line presents one of the saver's own windows (/s, /p, -window-id,
  // -root): the dialogs are then never shown, and may leave their controls to a first show.
  static bool PresentsSaverWindow(const TApplication& app);

 private:
  void FileApplicationForms();
  QWidget* Find(CommandAction action) const;
  void PresentSaver(TScrForm* form);
  void PresentInWindow(TScrForm* form, std::uint32_t window, bool input);
  void PresentOnRoot(TScrForm* form);
  void PresentDialog(TScrDialog* dialog, const Command& command);
  void HostDialogPreview();
  void DetachDialogPreview();
  // With --fps, the frames-a-second figure over the presented saver.
  void ShowFps(const Command& command);
  void EndMode(int status = kExitDone);
  bool eventFilter(QObject* watched, QEvent* event) override;

  TApplication* app_;
  std::vector<QPointer<QWidget>> forms_;
  Filing filing_{};
  QPointer<QWidget> presented_;
  QPointer<TScrDialog> dialog_;
  QPointer<QWidget> dialogPreview_;
  QPointer<QWidget> previewArea_;
  std::unique_ptr<QWidget> foreignHost_;
  std::unique_ptr<ForeignWindowWatcher> watcher_;
  std::unique_ptr<SaverInputWatch> saverInput_;
  std::unique_ptr<MonitorCovers> covers_;
  std::unique_ptr<SaverGrab> grab_;
  std::unique_ptr<MapExposureFilter> mapExposure_;
  std::unique_ptr<FpsMeter> fps_;
  bool ended_ = false;
};

}  // namespace brisolet::platform

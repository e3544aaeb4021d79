#pragma once
// TConfigForm: the designer dialog. Its controls come from forms/ConfigForm.ui (the object names
// are the control names). The dialog owns the components without a window, the context its pages
// share (the controls, the one working copy of the design, the loading guard) and one object per
// page, each holding that page's handlers and wiring: TGeneralPage, TVideoPage, TEffectsPage,
// TImagePage, TFilePage and TScreensPage (the Fit page). The frame's own handlers are below; the
// Information page has none.
// Every page edits the one working copy; only OK stores it. The stored design is read when the dialog
// is made; its controls are made then too, except in the modes that show the saver's own window,
// where they wait for a first show that does not come.

#include <QString>
#include <memory>
#include <string>

#include "design/SaverSettings.h"
#include "designer/DesignerContext.h"
#include "platform/controls/FileDialogs.h"
#include "platform/framework/Form.h"
#include "platform/framework/ScrSettings.h"

namespace Ui {
class ConfigForm;
}

namespace brisolet {

namespace platform {
class TMediaPlayer;
class TScrControl;
class TScrTimer;
}  // namespace platform

class TEffectsPage;
class TFilePage;
class TGeneralPage;
class TImagePage;
class TScreensPage;
class TVideoPage;

class TConfigForm : public platform::TScrDialog {
  Q_OBJECT

 public:
  explicit TConfigForm(platform::TApplication* owner);
  ~TConfigForm() override;

  // The controls of the form description, by their names (ui->ShowPanel, ui->BtnOk, ...).
  std::unique_ptr<Ui::ConfigForm> ui;

  // The components without a window.
  platform::TScrControl* ScrControl;
  platform::TScrSettings ScrSettings;
  platform::TOpenDialog OpenDialog;  // shared by the Video, Image and File pages
  platform::TSaveDialog SaveDialog;
  platform::TFolderDialog FolderDialog;  // the Fit page's
  platform::TScrTimer* EffectsTimer;
  platform::TMediaPlayer* MediaPlayer1;  // invisible; its file name always equals FileName

  // What the pages share, and its working copy of the design and loading guard under the names
  // the pages use.
  TDesignerContext Context;
  design::SaverSettings& WorkingCopy;
  bool& LoadingGuard;

  // The pages, made once the controls exist; each wires its own controls.
  std::unique_ptr<TGeneralPage> GeneralPage;
  std::unique_ptr<TVideoPage> VideoPage;
  std::unique_ptr<TEffectsPage> EffectsPage;
  std::unique_ptr<TImagePage> ImagePage;
  std::unique_ptr<TFilePage> FilePage;
  std::unique_ptr<TScreensPage> ScreensPage;

  // The frame.
  void FormCreate();
  void StatusBarHint();
  void BtnOkClick();
  void BtnPreviewClick();  // the Video page's Preview button: what OK does
  // The controls of every page from the working copy, in the order of the opening fill; a design
  // file's load repeats it. The caller holds LoadingGuard.
  void FillControls();

 protected:
  // The controls, the pages and the opening fill from the working copy.
  void MakeContents() override;

 private:
  void MakePages();
  void WireEvents();
  // The design file of the command line ("/c FILE"), loaded once the dialog is up.
  void LoadDesignOfCommandLine();
  bool commandLineDesignLoaded_ = false;

  // The loading error of a stored picture that no longer loads, shown once the dialog is up.
  std::string pictureError_;
  // The stored values the dialog could not read and shows with their defaults, named for the
  // status bar; empty when every value read.
  QString replacedNote_;
};

extern TConfigForm* ConfigForm;

}  // namespace brisolet

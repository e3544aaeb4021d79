#pragma once
// TFilePage: the File page. A summary of the design held in the dialog, and the saving and loading
// of design files. A load replaces the working copy and refills every page from it, through the
// operations of the other pages; a file of another kind is refused with the alert window.

#include <QString>
#include <functional>

#include "designer/DesignerContext.h"

namespace brisolet {

namespace platform {
class TMediaPlayer;
class TOpenDialog;
class TSaveDialog;
}  // namespace platform

class TEffectsPage;
class TImagePage;
class TVideoPage;

class TFilePage : public TDesignerPage {
 public:
  // The components and pages a load reaches.
  struct TLoadTargets {
    platform::TMediaPlayer& MediaPlayer1;
    TVideoPage& VideoPage;
    TEffectsPage& EffectsPage;
    TImagePage& ImagePage;
    // The dialog's fill of every page from the working copy, in the order of its opening fill.
    std::function<void()> FillControls;
  };

  // `chooser` and `saver` are the dialog's OpenDialog (shared with the Video and Image pages) and
  // SaveDialog.
  TFilePage(TDesignerContext& context, platform::TOpenDialog& chooser, platform::TSaveDialog& saver,
            TLoadTargets targets);

  void InfoPageEnter();  // every change of page
  void BtnSaveClick();
  void BtnLoadClick();
  // What Load does with the file the user chose, for the file `name`: the design from the command
  // line ("/c FILE", a .bri opened in Explorer) is loaded so once the dialog shows.
  void LoadDesignFile(const QString& name);

 private:
  platform::TOpenDialog& OpenDialog;
  platform::TSaveDialog& SaveDialog;
  platform::TMediaPlayer* const MediaPlayer1;
  TVideoPage& VideoPage;
  TEffectsPage& EffectsPage;
  TImagePage& ImagePage;
  const std::function<void()> FillControls;
};

}  // namespace brisolet

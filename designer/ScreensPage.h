#pragma once
// TScreensPage: the Fit page, the last of the dialog (its sheet ScreensSheet). Which monitors show the design
// (Screens) and at what size (Fit), with a picture of the monitors to scale and the design on each as the
// saver shows it. A Fit other than the stored size leaves the Video and Image pages' size controls off, with
// a hint that says why: the screen then sets the size.
//
// Below them, the folder whose files are shown in turn instead of the design's one file (Folder), its
// order (Order), the time each picture stands (PictureSeconds) and the random start (RandomStart). The
// folder is chosen in the folder dialog and shown by its path, clipped in the middle, whole in the
// tooltip; "No folder" goes back to the design's one file. Choosing a folder leaves FileName and
// ImageFile as they are. A line under it says how many videos and pictures the folder holds, told by
// their content; a folder on a slow share or with tens of thousands of files must not hold the dialog,
// so the folder is looked at on a thread of its own and the line filled when it is done (the newest
// choice wins over a look still under way). While a folder is chosen, the picture of the monitors
// shows its first file by name of the design's kind (a video in video mode, a picture in image mode).

#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "designer/DesignerContext.h"
#include "platform/files/FolderListing.h"

namespace brisolet {

namespace platform {
class TFolderDialog;
class TMediaPlayer;
}  // namespace platform

// What a look into a design's folder found.
struct TFolderCount {
  files::ListingStatus status = files::ListingStatus::Failed;
  std::size_t videos = 0;
  std::size_t pictures = 0;
  std::size_t others = 0;  // the regular files that are neither
  // The first video and the first picture in the order by name, as the folder's path and the name
  // in the system's bytes; empty for none. The first picture is the first that loads.
  std::string firstVideo;
  std::string firstPicture;
  QImage picture;  // the first picture, loaded
};

// Looks into `folder` (the system's bytes). `superseded` says that a newer choice has come, so the
// look may stop early: its result is not shown then. Runs on any thread.
using TFolderCounter =
    std::function<TFolderCount(const std::string& folder, const std::function<bool()>& superseded)>;
TFolderCount CountFolder(const std::string& folder, const std::function<bool()>& superseded);

// The count as the page's line says it: "3 videos, 2 pictures", or why there are none.
QString FolderCountText(const TFolderCount& count);

class TScreensPage : public TDesignerPage {
 public:
  // `player` is the dialog's MediaPlayer1, whose frames the picture's video outputs show; `chooser`
  // is the dialog's FolderDialog.
  TScreensPage(TDesignerContext& context, platform::TMediaPlayer& player, platform::TFolderDialog& chooser);
  ~TScreensPage() override;

  // The page's part of the dialog's fill from the working copy: the choices, the folder and its
  // count, the other pages' size controls and the picture. The caller holds LoadingGuard.
  void FillControls();
  // The picture of the monitors drawn again from the working copy and the monitors as they are.
  void ShowMonitors();
  // The Video and Image pages' size controls on with the stored size, off with any other Fit.
  void ApplyFitToSizeControls();

  void RbtPrimaryClick();     // the three Screens buttons
  void RbtStoredSizeClick();  // the four Fit buttons
  void InfoPageChange();
  void BtnChooseFolderClick();
  void BtnNoFolderClick();
  void RbtByNameClick();  // both Order buttons
  void ChkRandomStartClick();
  void SpnPictureSecondsChange();

  // The test seam: how the folder is looked at, on the counting thread (by default CountFolder).
  void SetFolderCounter(TFolderCounter counter);
  // For tests: whether a look into the folder is under way, and the file the picture shows for
  // the folder (empty while none).
  bool Counting() const { return counting_; }
  const std::string& FolderItemShown() const { return folderItem_; }
  // The player of the folder's first video.
  platform::TMediaPlayer* FolderPlayer() const { return FolderPlayer1; }

 private:
  struct Mailbox;
  // The folder's path in its row, its count started afresh, and the controls that only a folder
  // uses on or off.
  void ShowFolder();
  void StartCount();
  void CountDone(std::uint64_t look, TFolderCount count);
  // The folder's first file of the design's kind into the picture's source: the player opened on
  // the video, or the picture kept.
  void TakeFolderItem();
  void FolderPlayer1Notify();

  platform::TMediaPlayer* const MediaPlayer1;
  platform::TFolderDialog& FolderDialog;
  platform::TMediaPlayer* const FolderPlayer1;
  TFolderCounter counter_;
  std::shared_ptr<Mailbox> mailbox_;
  std::uint64_t look_ = 0;  // the newest look started
  bool counting_ = false;
  TFolderCount count_;  // the newest look's, once done
  std::string folderItem_;
  QPixmap folderPicture_;
};

}  // namespace brisolet

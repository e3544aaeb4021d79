#pragma once
// FolderShow: the files of a design's folder, in turn, for the saver. It lists the folder, tells
// its videos or its pictures by their content (files::SniffMediaKind), orders them round by round
// (design::Playlist), and hands the saver one item at a time; for pictures it loads each one too,
// and hands it on when the one before has stood its time.
//
// Nothing that can block runs on the GUI thread: listing a folder (a share that stopped answering
// holds the listing for as long as the system holds it), telling the kinds and loading a picture
// are done on a thread of their own, one job at a time, and their results are posted back. A job
// whose FolderShow has gone meanwhile ends unheard (a FolderShow that goes waits up to 200 ms
// for a picture being loaded, so that the program's end does not take Qt down under it); one that
// never ends costs its thread, and nothing else.
//
// Rounds. A round is every video (or picture) of the folder once, in the playlist's order; the
// folder is listed again when a round's last item has been handed on, so files added or removed
// meanwhile are in the next round. A round of nothing (no such file in the folder, the folder gone
// for a while, or a whole round of which nothing could be shown) is said once on standard error,
// and the folder is listed again kRelistTime later. A file that fails to open is skipped with one
// line on standard error (once per file for the run), and the next one is taken.
//
// The first listing decides whether there is a folder at all: when it finds none (missing, no
// folder, no permission, a name too long), OnUnreadable is told and nothing more happens.

#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "design/Playlist.h"
#include "platform/files/FolderListing.h"
#include "platform/files/MediaKind.h"
#include "platform/framework/ScrTimer.h"

namespace brisolet {

class FolderShow : public QObject {
  Q_OBJECT

 public:
  // How long a folder that gave nothing to show waits before it is listed again.
  static constexpr std::chrono::milliseconds kRelistTime{5000};

  struct Setup {
    std::string folder;                               // the folder's name, as the settings hold it
    files::MediaKind kind = files::MediaKind::Video;  // Video or Picture
    design::PlayOrder order = design::PlayOrder::ByName;
    bool randomStart = false;
    std::uint64_t seed = 0;
    // How long each picture stands before the next one is handed on.
    std::chrono::milliseconds pictureTime{10000};
    // Paces the pictures and the waits before listing again; the real clock when null.
    platform::TScrClock* clock = nullptr;
  };

  struct Item {
    std::string name;  // the file's name as the player and messages take it: the folder's, joined
    QImage picture;    // for pictures: the loaded picture
  };

  explicit FolderShow(Setup setup, QObject* owner = nullptr);
  ~FolderShow() override;
  FolderShow(const FolderShow&) = delete;
  FolderShow& operator=(const FolderShow&) = delete;

  // Videos: asks for the next video's name, handed to OnItem (posted) as soon as it is known. A
  // second call before the answer asks for nothing more.
  void Fetch();
  // Pictures: starts the show. The first picture goes to OnItem as soon as it is loaded, each
  // following one when the one before has stood pictureTime (or, when loading it took longer, as
  // soon as it is loaded).
  void Start();

  // The saver could not open `name` (`why`: the player's message): one line on standard error,
  // the first time for this file, and the file counts as not shown.
  void Failed(const std::string& name, const std::string& why);
  // The saver shows `name`.
  void Shown(const std::string& name);

  // Run from the event loop, through the framework's Guard (an exception is the error box).
  std::function<void(const Item& item)> OnItem;
  // The first listing found no folder to read: its status and the system's error.
  std::function<void(files::ListingStatus status, files::SystemError error)> OnUnreadable;

  // The lines said on standard error so far (for tests), each as written without "brisolet: ".
  const std::vector<std::string>& Said() const { return said_; }
  // The names of the round being handed on, in order (for tests).
  const std::vector<std::string>& Round() const { return round_; }
  // How many times the folder has been listed (for tests and benchmarks).
  int Listings() const { return listings_; }

  // A picture of `name` as the folder show loads it, by its content: only a regular file is opened,
  // never in a way that could block. Null, with `why` set, when it cannot be loaded. Any thread.
  static QImage LoadFolderPicture(const std::string& name, std::string& why);
  // The names of the files of `kind` in `folder`, as FolderShow's listing job finds them. Any thread.
  struct Listed {
    files::ListingStatus status = files::ListingStatus::Failed;
    files::SystemError error = 0;
    std::vector<std::string> names;  // without the folder
  };
  static Listed ListKind(const std::string& folder, files::MediaKind kind);

 private:
  struct Mailbox;

  // Runs `job` on a thread of its own; `done` gets its result on the GUI thread, unless this
  // FolderShow has gone by then. A job that `usesQt` is waited for a while when the show goes.
  template <class Result>
  void RunJob(std::function<Result()> job, std::function<void(Result)> done, bool usesQt);
  void Pump();
  void List();
  void ListingCame(Listed listed);
  void Loaded(std::string name, QImage picture, std::string why);
  void ShowPending();
  void PictureDue();
  void Wait();
  void Hand(Item item);
  void Say(const std::string& line);
  void SayOnce(const std::string& line);
  std::string Join(const std::string& name) const;
  const char* KindWords() const;
  platform::TScrClock& Clock() const;

  Setup setup_;
  design::Playlist playlist_;
  std::shared_ptr<Mailbox> mailbox_;
  bool busy_ = false;     // a job runs
  bool wanted_ = false;   // an item is asked for
  bool waiting_ = false;  // listing again is held until the alarm
  bool started_ = false;  // pictures: Start was called
  bool listedOnce_ = false;
  bool stopped_ = false;  // no folder: nothing more happens
  int listings_ = 0;
  std::vector<std::string> round_;
  std::size_t next_ = 0;         // the index in round_ of the next item to hand on
  std::size_t failedInRow_ = 0;  // items that failed since the last one shown
  std::size_t lastRoundSize_ = 0;
  std::set<std::string> reported_;  // files whose failure has been said
  std::set<std::string> saidOnce_;  // other lines said once for the run
  std::vector<std::string> said_;
  std::unique_ptr<platform::TScrClock::Alarm> relist_;
  // Pictures: the one loaded and waiting for its time, and whether the one shown has stood its time.
  std::optional<Item> pending_;
  bool due_ = true;
  std::unique_ptr<platform::TScrClock::Alarm> pictureAlarm_;
};

}  // namespace brisolet

#include "saver/FolderShow.h"

#include <QFile>
#include <QImageReader>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/controls/Guard.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemPath.h"

namespace brisolet {

namespace {

std::string SystemText(files::SystemError error) {
  return error != 0 ? std::system_category().message(error) : std::string();
}

}  // namespace

// Where a job's result goes: the FolderShow while it lives. Its destructor clears `receiver` under
// the lock, so a job that ends meanwhile either posts before that (and the post, addressed to an
// object that is gone, is dropped by Qt) or finds no one to tell. `running` counts the jobs not
// ended yet that use Qt (loading a picture).
struct FolderShow::Mailbox {
  std::mutex mutex;
  std::condition_variable ended;
  FolderShow* receiver = nullptr;
  int running = 0;
};

namespace {

// How long a FolderShow that goes waits for its picture's loading to end: the program's end should
// not find a picture half loaded by Qt's readers on another thread while Qt is taken down. A job
// held by a share that stopped answering is left to the system, which ends it with the process; a
// listing (plain C++, nothing of Qt) is not waited for.
constexpr std::chrono::milliseconds kJobEndWait{200};

}  // namespace

FolderShow::FolderShow(Setup setup, QObject* owner)
    : QObject(owner),
      setup_(std::move(setup)),
      playlist_(setup_.order, setup_.randomStart, setup_.seed),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->receiver = this;
  relist_ = Clock().NewAlarm([this] {
    waiting_ = false;
    failedInRow_ = 0;
    Pump();
  });
  pictureAlarm_ = Clock().NewAlarm([this] { PictureDue(); });
}

FolderShow::~FolderShow() {
  std::unique_lock<std::mutex> lock(mailbox_->mutex);
  mailbox_->receiver = nullptr;
  mailbox_->ended.wait_for(lock, kJobEndWait, [this] { return mailbox_->running == 0; });
}

platform::TScrClock& FolderShow::Clock() const {
  return setup_.clock != nullptr ? *setup_.clock : platform::TScrClock::Real();
}

template <class Result>
void FolderShow::RunJob(std::function<Result()> job, std::function<void(Result)> done, bool usesQt) {
  busy_ = true;
  const int counted = usesQt ? 1 : 0;
  {
    const std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->running += counted;
  }
  try {
    std::thread([mailbox = mailbox_, job = std::move(job), done = std::move(done), counted]() mutable {
      auto result = std::make_shared<Result>(job());
      const std::lock_guard<std::mutex> lock(mailbox->mutex);
      mailbox->running -= counted;
      mailbox->ended.notify_all();
      if (mailbox->receiver == nullptr) return;
      QMetaObject::invokeMethod(
          mailbox->receiver, [done = std::move(done), result] { done(std::move(*result)); },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error& error) {
    // No thread to be had (the system is out of them): tried again a while later.
    {
      const std::lock_guard<std::mutex> lock(mailbox_->mutex);
      mailbox_->running -= counted;
    }
    busy_ = false;
    SayOnce(std::string("no thread could be started to read the folder (") + error.what() +
            "); trying again");
    Wait();
  }
}

void FolderShow::Fetch() {
  wanted_ = true;
  Pump();
}

void FolderShow::Start() {
  if (started_) return;
  started_ = true;
  wanted_ = true;
  Pump();
}

void FolderShow::Pump() {
  if (busy_ || waiting_ || stopped_ || !wanted_) return;
  if (next_ >= round_.size()) return List();
  const std::string name = Join(round_[next_++]);
  if (setup_.kind != files::MediaKind::Picture) {
    wanted_ = false;
    return Hand(Item{name, {}});
  }
  RunJob<std::pair<QImage, std::string>>(
      [name] {
        std::string why;
        QImage picture;
        // Nothing may leave the job's thread: a picture the system has no memory for is one that
        // does not load.
        try {
          picture = LoadFolderPicture(name, why);
        } catch (const std::exception& error) {
          picture = QImage();
          why = error.what();
        }
        return std::pair<QImage, std::string>(std::move(picture), std::move(why));
      },
      [this, name](std::pair<QImage, std::string> loaded) {
        Loaded(name, std::move(loaded.first), std::move(loaded.second));
      },
      true);
}

void FolderShow::List() {
  // A whole round of which nothing could be shown is no reason to try the same files again at
  // once: the folder is listed again after a while.
  if (lastRoundSize_ > 0 && failedInRow_ >= lastRoundSize_) {
    SayOnce("nothing in the folder " + files::NameForMessage(setup_.folder) + " could be shown");
    return Wait();
  }
  const std::string folder = setup_.folder;
  const files::MediaKind kind = setup_.kind;
  RunJob<Listed>(
      [folder, kind] {
        // Nothing may leave the job's thread: a listing the system has no memory for failed.
        try {
          return ListKind(folder, kind);
        } catch (const std::exception&) {
          return Listed{};
        }
      },
      [this](Listed listed) { ListingCame(std::move(listed)); }, false);
}

void FolderShow::ListingCame(Listed listed) {
  busy_ = false;
  ++listings_;
  const std::string shown = files::NameForMessage(setup_.folder);
  if (!files::FolderWasRead(listed.status)) {
    if (!listedOnce_) {
      stopped_ = true;
      const auto told = OnUnreadable;
      if (told) platform::Guard([&] { told(listed.status, listed.error); });
      return;
    }
    // The folder was there and has gone (a share that went away, a folder taken away): the last
    // picture or frame stays, and the folder is looked for again.
    std::string line =
        "the folder " + shown + " cannot be read now (" + files::ListingStatusText(listed.status);
    if (listed.error != 0) line += ": " + SystemText(listed.error);
    SayOnce(line + "); trying again");
    return Wait();
  }
  listedOnce_ = true;
  round_ = playlist_.NextRound(std::move(listed.names));
  next_ = 0;
  lastRoundSize_ = round_.size();
  if (round_.empty()) {
    SayOnce("the folder " + shown + " holds no " + KindWords() + " the saver can show");
    return Wait();
  }
  Pump();
}

void FolderShow::Loaded(std::string name, QImage picture, std::string why) {
  busy_ = false;
  if (picture.isNull()) {
    Failed(name, why);
    return Pump();
  }
  pending_ = Item{std::move(name), std::move(picture)};
  wanted_ = false;
  if (due_ && !held_) ShowPending();
}

void FolderShow::ShowPending() {
  Item item = std::move(*pending_);
  pending_.reset();
  due_ = false;
  failedInRow_ = 0;
  pictureAlarm_->Start(setup_.pictureTime);
  Hand(std::move(item));
  // The next picture is loaded while this one stands.
  wanted_ = true;
  Pump();
}

void FolderShow::PictureDue() {
  due_ = true;
  if (pending_ && !held_) ShowPending();
}

void FolderShow::SetHeld(bool held) {
  held_ = held;
  if (!held_ && due_ && pending_) ShowPending();
}

void FolderShow::Hand(Item item) {
  // Posted, so that the saver's handler never runs inside the call that asked for it.
  QMetaObject::invokeMethod(
      this,
      [this, item = std::move(item)] {
        if (OnItem) platform::Guard([&] { OnItem(item); });
      },
      Qt::QueuedConnection);
}

void FolderShow::Failed(const std::string& name, const std::string& why) {
  ++failedInRow_;
  // One line per file for the run; the record is bounded as the listing is.
  if (reported_.size() >= files::kFolderEntryLimit) reported_.clear();
  if (reported_.insert(name).second) Say(why + "; it is skipped");
}

void FolderShow::Shown(const std::string&) { failedInRow_ = 0; }

void FolderShow::Wait() {
  waiting_ = true;
  relist_->Start(kRelistTime);
}

void FolderShow::Say(const std::string& line) {
  std::fprintf(stderr, "brisolet: %s\n", line.c_str());
  std::fflush(stderr);
  if (said_.size() < 1000) said_.push_back(line);
}

void FolderShow::SayOnce(const std::string& line) {
  if (saidOnce_.size() >= 1000) return;
  if (saidOnce_.insert(line).second) Say(line);
}

std::string FolderShow::Join(const std::string& name) const {
  return files::NameFromPath(files::PathFromName(setup_.folder) / files::PathFromName(name));
}

const char* FolderShow::KindWords() const {
  return setup_.kind == files::MediaKind::Picture ? "picture" : "video";
}

FolderShow::Listed FolderShow::ListKind(const std::string& folder, files::MediaKind kind) {
  const std::filesystem::path path = files::PathFromName(folder);
  files::FolderListing listing = files::ListFolder(path);
  Listed listed;
  listed.status = listing.status;
  listed.error = listing.error;
  if (!files::FolderWasRead(listing.status)) return listed;
  for (std::string& name : listing.files)
    if (files::SniffMediaKind(path / files::PathFromName(name)) == kind)
      listed.names.push_back(std::move(name));
  return listed;
}

QImage FolderShow::LoadFolderPicture(const std::string& name, std::string& why) {
  const std::string shown = files::NameForMessage(name);
  const std::filesystem::path path = files::PathFromName(name);
  // Looked at again now: what the listing found may have become a pipe or a device since.
  files::OpenedFile opened = files::OpenRegularFile(path);
  if (opened.refused != files::Refusal::None) {
    why = "the picture " + shown + " cannot be opened";
    if (opened.refused == files::Refusal::NotRegular)
      why += " (it is not a regular file)";
    else if (opened.error != 0)
      why += " (" + SystemText(opened.error) + ")";
    return {};
  }
  QFile file;
#ifdef Q_OS_WIN
  // Qt opens the file again by its name, which was found to be a regular file.
  opened.file.Close();
  file.setFileName(QString::fromUtf8(name));
  if (!file.open(QIODevice::ReadOnly)) {
    why = "the picture " + shown + " cannot be opened";
    return {};
  }
#else
  if (!file.open(opened.file.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    why = "the picture " + shown + " cannot be opened";
    return {};
  }
  opened.file.release();  // the QFile closes it now
#endif
  // The content tells the format, as it told the file a picture; Qt's own limit on a picture's
  // memory holds.
  QImageReader reader(&file);
  QImage picture = reader.read();
  if (picture.isNull())
    why = "the picture " + shown + " is not valid (" + reader.errorString().toStdString() + ")";
  return picture;
}

}  // namespace brisolet

// The Fit page (TScreensPage): the monitors the design is shown on, its size there, the picture of both,
// and the folder shown in turn instead of the one file.
#include "designer/ScreensPage.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "design/Playlist.h"
#include "designer/ScreensPicture.h"
#include "motion/Fit.h"
#include "motion/Screens.h"
#include "platform/controls/ControlEvents.h"
#include "platform/controls/FileDialogs.h"
#include "platform/controls/Guard.h"
#include "platform/controls/Hints.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/files/MediaKind.h"
#include "platform/framework/Form.h"
#include "platform/media/MediaPlayer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

namespace {

// The reason the size controls are off, as their hint.
const char* const kSizeByFit =
    "Size set by the screen|The size follows the screen: choose Stored size on the Fit page to set it here";

// The folder's row and count line without a folder, and while the folder is looked at.
const char* const kNoFolder = "None: the design's one file";
const char* const kNoFolderCount = "The design's one video or picture is shown";
const char* const kCounting = "Counting the folder's videos and pictures...";

// A name in the system's bytes as the toolkit's text, and back (UTF-8 on Windows, where the
// program's names are UTF-8).
QString TextOfName(const std::string& bytes) {
#ifdef Q_OS_WIN
  return QString::fromStdString(bytes);
#else
  return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

std::filesystem::path PathOfName(const std::string& bytes) {
#ifdef Q_OS_WIN
  return std::filesystem::path(TextOfName(bytes).toStdWString());
#else
  return std::filesystem::path(bytes);
#endif
}

std::string InFolder(const std::string& folder, const std::string& name) {
#ifdef Q_OS_WIN
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  if (folder.empty() || folder.back() == '/' || folder.back() == separator) return folder + name;
  return folder + separator + name;
}

QString Counted(std::size_t n, const char* one, const char* many, const char* none = nullptr) {
  if (n == 0 && none) return QString::fromUtf8(none);
  return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace

TFolderCount CountFolder(const std::string& folder, const std::function<bool()>& superseded) {
  TFolderCount count;
  const files::FolderListing listing = files::ListFolder(PathOfName(folder));
  count.status = listing.status;
  if (!files::FolderWasRead(listing.status)) return count;
  std::vector<std::string> pictures;
  const std::string* firstVideo = nullptr;
  for (const std::string& name : listing.files) {
    if (superseded()) return count;
    switch (files::SniffMediaKind(PathOfName(InFolder(folder, name)))) {
      case files::MediaKind::Video:
        ++count.videos;
        if (!firstVideo || design::NameOrderLess(name, *firstVideo)) firstVideo = &name;
        break;
      case files::MediaKind::Picture:
        ++count.pictures;
        pictures.push_back(name);
        break;
      case files::MediaKind::Other:
        ++count.others;
        break;
    }
  }
  if (firstVideo) count.firstVideo = InFolder(folder, *firstVideo);
  // The first picture by name that loads: one damaged past its first bytes is left out, as the
  // saver leaves it out.
  std::sort(pictures.begin(), pictures.end(), design::NameOrderLess);
  for (const std::string& name : pictures) {
    if (superseded()) return count;
    const std::string path = InFolder(folder, name);
    QImageReader reader(TextOfName(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) continue;
    count.firstPicture = path;
    count.picture = std::move(image);
    break;
  }
  return count;
}

QString FolderCountText(const TFolderCount& count) {
  using files::ListingStatus;
  switch (count.status) {
    case ListingStatus::Missing:
      return QStringLiteral("The folder does not exist");
    case ListingStatus::NotAFolder:
      return QStringLiteral("This is not a folder");
    case ListingStatus::Denied:
      return QStringLiteral("The folder may not be read");
    case ListingStatus::TooLong:
      return QStringLiteral("The folder's name is too long");
    case ListingStatus::Failed:
      return QStringLiteral("The folder cannot be read");
    case ListingStatus::Listed:
    case ListingStatus::Truncated:
    case ListingStatus::Replaced:
    case ListingStatus::Vanished:
      break;
  }
  QString text = count.videos == 0 && count.pictures == 0
                     ? QStringLiteral("The folder holds no videos or pictures")
                     : Counted(count.videos, "video", "videos", "No videos") + QStringLiteral(", ") +
                           Counted(count.pictures, "picture", "pictures", "no pictures");
  if (count.others > 0)
    text += QStringLiteral(" (") + Counted(count.others, "other file", "other files") + u')';
  if (count.status == ListingStatus::Truncated)
    text += QStringLiteral(" in its first %1 entries").arg(files::kFolderEntryLimit);
  return text;
}

// What the counting threads and the page share: the page while it lives, the newest look started,
// and how many looks still run. A thread posts its result only under the lock, so a page that goes
// meanwhile takes the posted call with it.
struct TScreensPage::Mailbox {
  std::mutex mutex;
  TScreensPage* page = nullptr;
  std::atomic<std::uint64_t> latest{0};
  int running = 0;
  std::condition_variable idle;
};

namespace {

// How long the page, when the dialog goes, waits for a look that is loading a picture to see that
// it is no longer wanted: the program's end must not pull the picture loader from under it. A look
// held by a share that stopped answering is not waited for; it ends with the program.
constexpr std::chrono::milliseconds kLookEndWait{500};

}  // namespace

TScreensPage::TScreensPage(TDesignerContext& context, TMediaPlayer& player, TFolderDialog& chooser)
    : TDesignerPage(context),
      MediaPlayer1(&player),
      FolderDialog(chooser),
      // Owned by the page's sheet, so that an Open it waits in ends with the dialog.
      FolderPlayer1(new TMediaPlayer(ui->ScreensSheet)),
      counter_(CountFolder),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->page = this;
  FolderPlayer1->OnNotify = [this] { FolderPlayer1Notify(); };
  // The player's own output stands on a hidden display, where it converts nothing: it is there so
  // that the video's own size is known for the picture's Fit, as the Video page's is.
  auto* hiddenDisplay = new QWidget(ui->ScreensSheet);
  hiddenDisplay->setGeometry(0, 0, 1, 1);
  hiddenDisplay->hide();
  FolderPlayer1->SetDisplay(hiddenDisplay);
  for (QRadioButton* button : {ui->RbtPrimary, ui->RbtEvery, ui->RbtAcross})
    OnRadioClick(button, this, [this] { RbtPrimaryClick(); });
  for (QRadioButton* button : {ui->RbtStoredSize, ui->RbtFitWhole, ui->RbtFitFill, ui->RbtOwnSize})
    OnRadioClick(button, this, [this] { RbtStoredSizeClick(); });
  ConnectClick(ui->BtnChooseFolder, [this] { BtnChooseFolderClick(); });
  ConnectClick(ui->BtnNoFolder, [this] { BtnNoFolderClick(); });
  for (QRadioButton* button : {ui->RbtByName, ui->RbtShuffled})
    OnRadioClick(button, this, [this] { RbtByNameClick(); });
  OnCheckClick(ui->ChkRandomStart, this, [this] { ChkRandomStartClick(); });
  connect(ui->SpnPictureSeconds, &QSpinBox::valueChanged, this,
          [this] { Guard([this] { SpnPictureSecondsChange(); }); });
  connect(ui->InfoPage, &QTabWidget::currentChanged, this, [this] { InfoPageChange(); });
  // A monitor plugged in or out, or one that changes its size or place, is in the picture at once;
  // a removed one once the system has let it go.
  const auto followMonitor = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { ShowMonitors(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) followMonitor(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, followMonitor](QScreen* screen) {
    followMonitor(screen);
    ShowMonitors();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this,
          [this] { QTimer::singleShot(0, this, [this] { ShowMonitors(); }); });
}

void TScreensPage::FillControls() {
  // A value out of range leaves the buttons as they were; the working copy keeps it.
  const std::array<QRadioButton*, 3> screens = {ui->RbtPrimary, ui->RbtEvery, ui->RbtAcross};
  const std::array<QRadioButton*, 4> fits = {ui->RbtStoredSize, ui->RbtFitWhole, ui->RbtFitFill,
                                             ui->RbtOwnSize};
  for (std::size_t i = 0; i < screens.size(); ++i)
    screens[i]->setChecked(WorkingCopy.Screens == static_cast<int>(i));
  for (std::size_t i = 0; i < fits.size(); ++i) fits[i]->setChecked(WorkingCopy.Fit == static_cast<int>(i));
  ui->RbtByName->setChecked(WorkingCopy.Order == static_cast<int>(design::PlayOrder::ByName));
  ui->RbtShuffled->setChecked(WorkingCopy.Order == static_cast<int>(design::PlayOrder::Shuffled));
  ui->ChkRandomStart->setChecked(WorkingCopy.RandomStart);
  ui->SpnPictureSeconds->setValue(WorkingCopy.PictureSeconds);
  ApplyFitToSizeControls();
  ShowFolder();
  ShowMonitors();
}

TScreensPage::~TScreensPage() {
  {
    // A look still under way ends unseen: nothing is posted any more, and it stops at its next file.
    std::unique_lock lock(mailbox_->mutex);
    mailbox_->page = nullptr;
    mailbox_->latest.store(++look_);
    mailbox_->idle.wait_for(lock, kLookEndWait, [this] { return mailbox_->running == 0; });
  }
  delete FolderPlayer1;
}

void TScreensPage::ShowMonitors() {
  TakeFolderItem();
  ui->ScreensPicture->SetSystemMonitors();
  if (WorkingCopy.Folder.empty())
    ui->ScreensPicture->ShowDesign(WorkingCopy, ui->Image->picture(), MediaPlayer1);
  else
    ui->ScreensPicture->ShowDesign(WorkingCopy, folderPicture_, FolderPlayer1);
}

void TScreensPage::ShowFolder() {
  const bool chosen = !WorkingCopy.Folder.empty();
  if (chosen) {
    // Clipped in the middle before the No folder button, as the File page shows a file; the
    // tooltip has it whole.
    ui->LabelFolder->SetPathText(TextOfName(WorkingCopy.Folder),
                                 ui->BtnNoFolder->x() - 6 - ui->LabelFolder->x());
  } else {
    ui->LabelFolder->setText(QString::fromUtf8(kNoFolder));
  }
  // The order and the picture time are a folder's; a random start also starts the one video.
  for (QWidget* control :
       {static_cast<QWidget*>(ui->BtnNoFolder), static_cast<QWidget*>(ui->RbtByName),
        static_cast<QWidget*>(ui->RbtShuffled), static_cast<QWidget*>(ui->LabelPictureSeconds),
        static_cast<QWidget*>(ui->SpnPictureSeconds), static_cast<QWidget*>(ui->LabelSeconds)})
    control->setEnabled(chosen);
  StartCount();
}

void TScreensPage::SetFolderCounter(TFolderCounter counter) { counter_ = std::move(counter); }

void TScreensPage::StartCount() {
  mailbox_->latest.store(++look_);
  count_ = TFolderCount();
  counting_ = !WorkingCopy.Folder.empty();
  if (!counting_) {
    ui->LabelFolderCount->setText(QString::fromUtf8(kNoFolderCount));
    return;
  }
  ui->LabelFolderCount->setText(QString::fromUtf8(kCounting));
  {
    const std::lock_guard lock(mailbox_->mutex);
    ++mailbox_->running;
  }
  std::thread([mailbox = mailbox_, look = look_, folder = WorkingCopy.Folder, counter = counter_] {
    const std::function<bool()> superseded = [&mailbox, look] { return mailbox->latest.load() != look; };
    TFolderCount count;
    try {
      count = counter(folder, superseded);
    } catch (const std::exception&) {
      count = TFolderCount();
    }
    const std::lock_guard lock(mailbox->mutex);
    --mailbox->running;
    mailbox->idle.notify_all();
    if (!mailbox->page || superseded()) return;
    TScreensPage* page = mailbox->page;
    QMetaObject::invokeMethod(
        page, [page, look, count] { Guard([&] { page->CountDone(look, count); }); }, Qt::QueuedConnection);
  }).detach();
}

void TScreensPage::CountDone(std::uint64_t look, TFolderCount count) {
  if (look != look_) return;
  counting_ = false;
  count_ = std::move(count);
  ui->LabelFolderCount->setText(FolderCountText(count_));
  // The same first name may stand for another picture now.
  folderPicture_ = QPixmap();
  ShowMonitors();
}

void TScreensPage::TakeFolderItem() {
  // Nothing of the folder before its look is done, and nothing of it without one.
  std::string item;
  if (!WorkingCopy.Folder.empty() && !counting_)
    item = WorkingCopy.VideoImage ? count_.firstVideo : count_.firstPicture;
  if (WorkingCopy.VideoImage || item.empty())
    folderPicture_ = QPixmap();
  else if (item != folderItem_ || folderPicture_.isNull())
    folderPicture_ = QPixmap::fromImage(count_.picture);
  folderItem_ = item;
  const std::string video = WorkingCopy.VideoImage ? item : std::string();
  if (FolderPlayer1->FileName() == video) return;
  FolderPlayer1->Close();
  FolderPlayer1->SetFileName(video);
  if (video.empty()) return;
  // A first video that does not open leaves the monitors black, as the saver goes on to the next
  // file; the error is the saver's to skip, not the designer's to report.
  try {
    FolderPlayer1->Open();
    // A handler that ran while the Open waited (No folder, another folder) has given it up.
    if (FolderPlayer1->FileName() == video && FolderPlayer1->IsOpen()) FolderPlayer1->Play();
  } catch (const std::exception&) {
    FolderPlayer1->Close();
  }
}

void TScreensPage::FolderPlayer1Notify() {
  // The folder's first video repeats while it stands for the folder, as the Video page's preview
  // does: a playback played through is played again. A failed one is the player's to try again,
  // and one taken over (another folder's first video opened, a later Play) has its successor: a
  // Play for those would take over in turn and be told again, without end.
  if (!FolderPlayer1->FileName().empty() && FolderPlayer1->NotifyValue() == TMPNotifyValues::nvSuccessful)
    FolderPlayer1->Play();
}

void TScreensPage::BtnChooseFolderClick() {
  // The dialog opens on the folder held, else the user's Videos or Pictures folder.
  FolderDialog.FileName = TextOfName(WorkingCopy.Folder);
  FolderDialog.InitialDir = WorkingCopy.VideoImage ? TStartFolder::Videos : TStartFolder::Pictures;
  if (!FolderDialog.Execute()) return;
  WorkingCopy.Folder = FolderDialog.FileNameBytes();
  ShowFolder();
  ShowMonitors();
}

void TScreensPage::BtnNoFolderClick() {
  WorkingCopy.Folder.clear();
  ShowFolder();
  ShowMonitors();
}

void TScreensPage::RbtByNameClick() {
  if (LoadingGuard) return;
  if (ui->RbtByName->isChecked()) WorkingCopy.Order = static_cast<int>(design::PlayOrder::ByName);
  if (ui->RbtShuffled->isChecked()) WorkingCopy.Order = static_cast<int>(design::PlayOrder::Shuffled);
}

void TScreensPage::ChkRandomStartClick() {
  if (LoadingGuard) return;
  WorkingCopy.RandomStart = ui->ChkRandomStart->isChecked();
}

void TScreensPage::SpnPictureSecondsChange() {
  if (LoadingGuard) return;
  WorkingCopy.PictureSeconds = ui->SpnPictureSeconds->value();
}

void TScreensPage::ApplyFitToSizeControls() {
  const bool stored = WorkingCopy.Fit == motion::FitStoredSize;
  // The groups and every control in them say why they are off; each control's own hint comes back
  // with the stored size. The status bar shows the hint of the control under the mouse, enabled
  // or not.
  for (QGroupBox* box : {ui->SizePanel, ui->ImageSizeBox}) {
    QList<QWidget*> controls = box->findChildren<QWidget*>();
    controls.prepend(box);
    for (QWidget* control : controls) {
      if (!control->property("hintWhenSized").isValid())
        control->setProperty("hintWhenSized", control->property("hint").toString());
      const QString own = control->property("hintWhenSized").toString();
      const QString hint = stored ? own : QString::fromUtf8(kSizeByFit);
      control->setProperty("hint", hint);
      if (control == box || !control->toolTip().isEmpty())
        control->setToolTip(stored && control == box ? QString() : GetShortHint(hint));
    }
  }
  ui->SizePanel->setEnabled(stored);
  // The image's bars stay off while no picture is chosen, whatever the Fit.
  const bool bars = stored && !ui->Image->picture().isNull();
  for (QWidget* control :
       {static_cast<QWidget*>(ui->ScrImageWidth), static_cast<QWidget*>(ui->ScrImageHeight)})
    control->setEnabled(bars);
  ui->BtnSizeReset->setEnabled(stored);
}

void TScreensPage::RbtPrimaryClick() {
  if (ui->RbtPrimary->isChecked()) WorkingCopy.Screens = motion::ScreensPrimary;
  if (ui->RbtEvery->isChecked()) WorkingCopy.Screens = motion::ScreensEach;
  if (ui->RbtAcross->isChecked()) WorkingCopy.Screens = motion::ScreensAcross;
  ShowMonitors();
}

void TScreensPage::RbtStoredSizeClick() {
  if (ui->RbtStoredSize->isChecked()) WorkingCopy.Fit = motion::FitStoredSize;
  if (ui->RbtFitWhole->isChecked()) WorkingCopy.Fit = motion::FitWhole;
  if (ui->RbtFitFill->isChecked()) WorkingCopy.Fit = motion::FitFill;
  if (ui->RbtOwnSize->isChecked()) WorkingCopy.Fit = motion::FitOwnSize;
  ApplyFitToSizeControls();
  ShowMonitors();
}

void TScreensPage::InfoPageChange() {
  // The video's own size is known once a frame has come, and the other pages may have changed the
  // design: the picture is drawn afresh each time the page comes up.
  if (ui->InfoPage->currentWidget() == ui->ScreensSheet) ShowMonitors();
}

}  // namespace brisolet

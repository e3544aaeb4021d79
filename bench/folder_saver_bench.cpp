// The saver with a design's folder of 10,000 entries: how long from the window's show to its first
// picture on the screen, and the longest the GUI thread is held meanwhile (while the folder is
// listed and its files told apart, on the folder show's own thread), in the real saver window on
// Qt's offscreen platform (or the platform QT_QPA_PLATFORM names). References measured in the same
// run, interleaved, round by round:
//   - the folder's listing alone (files::ListFolder) and the same with every file's kind told
//     (FolderShow::ListKind, which is the work the saver's listing job does);
//   - the GUI thread's longest hold over the same time with the window up and nothing to list (the
//     floor: the platform's own work and the timer's precision).
// The GUI thread's holds are seen by a precise 1 ms timer: its longest gap between two timeouts.
//
//   folder_saver_bench [ROUNDS]
// prints one line per figure: the median of ROUNDS rounds (default 7), and the worst of them.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "design/SettingsStore.h"
#include "platform/controls/ErrorReporter.h"
#include "platform/files/FolderListing.h"
#include "platform/framework/Application.h"
#include "platform/registry/FileBackend.h"
#include "saver/SaverForm.h"

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 10000;

// Watches the GUI thread: the longest gap between two timeouts of a 1 ms timer, in ms.
class HoldWatch {
 public:
  HoldWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void Start() {
    clock_.start();
    last_ = 0;
    longest_ = 0;
    timer_.start();
  }
  double LongestMs() {
    timer_.stop();
    return static_cast<double>(std::max(longest_, clock_.nsecsElapsed() - last_)) / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void Print(const char* name, const std::vector<double>& v, const char* unit) {
  std::printf("%-52s median %8.2f %s   worst %8.2f %s\n", name, Median(v), unit, Worst(v), unit);
}

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);

  QTemporaryDir dir;
  brisolet::platform::TApplication::Seams seams;
  seams.errors = std::make_unique<brisolet::platform::StderrErrorReporter>();
  seams.registry = std::make_unique<brisolet::registry::FileBackend>(
      fs::path(dir.filePath(QStringLiteral("user.reg")).toStdString()));
  seams.command = brisolet::platform::ParseCommandLine({"/s"}, nullptr);
  brisolet::platform::TApplication app(std::move(seams));

  // 10,000 entries: pictures (links of one bitmap), as many text files as pictures beside them and
  // a few sub-folders; by name the first picture comes after a third of the folder.
  const fs::path folder = fs::path(dir.path().toStdString()) / "holidays";
  fs::create_directory(folder);
  QImage bitmap(100, 80, QImage::Format_RGB32);
  bitmap.fill(qRgb(200, 40, 40));
  const fs::path picture = fs::path(dir.path().toStdString()) / "pic.bmp";
  bitmap.save(QString::fromStdString(picture.string()), "BMP");
  int pictures = 0;
  for (int i = 0; i < kEntries; ++i) {
    char name[64];
    if (i % 100 == 99) {
      std::snprintf(name, sizeof name, "folder %05d", i);
      fs::create_directory(folder / name);
    } else if (i < kEntries / 3 || i % 2 == 0) {
      std::snprintf(name, sizeof name, "note %05d.txt", i);
      std::ofstream(folder / name) << "not a picture\n";
    } else {
      std::snprintf(name, sizeof name, "photo %05d.bmp", i);
      fs::create_hard_link(picture, folder / name);
      ++pictures;
    }
  }

  brisolet::design::SaverSettings design;
  design.VideoImage = false;
  design.ImageWidth = 200;
  design.ImageHeight = 160;
  design.Pos = 3;
  design.Effect = 0;
  design.EffectSpeed = 50;
  design.Folder = folder.string();
  brisolet::design::SettingsStore(app.RegistryBackend()).Write(design, design.FileName);

  std::vector<double> firstPicture, held, listing, listingKinds, idleHeld;
  HoldWatch watch;
  for (int round = 0; round < rounds; ++round) {
    {
      QElapsedTimer t;
      t.start();
      const brisolet::files::FolderListing l = brisolet::files::ListFolder(folder);
      listing.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
      t.restart();
      const auto kinds = brisolet::FolderShow::ListKind(folder.string(), brisolet::files::MediaKind::Picture);
      listingKinds.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
      if (static_cast<int>(kinds.names.size()) != pictures || l.files.size() < kinds.names.size()) {
        std::fprintf(stderr, "the folder lists %zu pictures, %d are there\n", kinds.names.size(), pictures);
        return 1;
      }
    }
    {
      brisolet::TSaverForm form(&app);
      form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
      form.setGeometry(0, 0, 1920, 1080);
      QElapsedTimer t;
      watch.Start();
      t.start();
      form.show();
      while (!form.EraseRect().isValid() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      firstPicture.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
      held.push_back(watch.LongestMs());
      if (!form.EraseRect().isValid()) {
        std::fprintf(stderr, "no picture within 10 s\n");
        return 1;
      }
      // The floor: the same window, up, over as long a time, with nothing to list.
      form.FolderItems->OnItem = nullptr;
      const int span = std::max(50, static_cast<int>(firstPicture.back()));
      watch.Start();
      Pump(span);
      idleHeld.push_back(watch.LongestMs());
    }
    Pump(20);
  }
  std::printf("a folder of %d entries, %d of them pictures; %d rounds\n", kEntries, pictures, rounds);
  Print("listing alone (files::ListFolder)", listing, "ms");
  Print("listing and telling each file's kind (ListKind)", listingKinds, "ms");
  Print("the saver's show to its first picture drawn", firstPicture, "ms");
  Print("the GUI thread's longest hold until then", held, "ms");
  Print("the same, the window up and nothing listed (floor)", idleHeld, "ms");
  std::printf("%-52s %8.2f\n", "first picture / listing with kinds (medians)",
              Median(firstPicture) / std::max(Median(listingKinds), 1e-3));
  return 0;
}

/*
 * Builds the surroundings a saver window test runs in and reads back what the window drew.
 * SaverWorld assembles an application from replaceable parts, and the Store, show, Settle, Screen
 * order lets a test write a design, let the window react and then look at its pixels. The picture
 * and video makers produce inputs whose colours are known beforehand, so that Near, NonBlack and
 * QuadrantColour can judge the result.
 */
#include "tests/saver/SaverFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "design/SettingsStore.h"
#include "platform/registry/FileBackend.h"

namespace brisolet::saver_test {

SaverWorld::SaverWorld(const std::vector<std::string>& args) {
  // The parts have to be filled in before the application is made, since they are moved into it.
  platform::TApplication::Seams seams;
  seams.errors = std::make_unique<test_support::RecordingErrors>(errors);
  seams.registry = std::make_unique<registry::FileBackend>(
      std::filesystem::path(dir.filePath(QStringLiteral("user.reg")).toStdString()));
  seams.command = platform::ParseCommandLine(args, nullptr);
  app = std::make_unique<platform::TApplication>(std::move(seams));
  app->SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
}

SaverWorld::~SaverWorld() {
  // The application goes first, while the settings folder and the error list still exist; the
  // events its end leaves behind are then handled before those members go too.
  app.reset();
  Settle();
}

void SaverWorld::Store(const design::SaverSettings& design) {
  // Goes through the application's own registry backend, so a form made on that application reads
  // the same settings.
  design::SettingsStore(app->RegistryBackend()).Write(design, design.FileName);
}

// Handling one event can post another, hence the repeated passes even at 0 milliseconds.
void SaverWorld::Settle(int milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (milliseconds > 0) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

design::SaverSettings ImageDesign(const QString& file, int w, int h, int pos) {
  design::SaverSettings s;
  s.VideoImage = false;
  s.ImageFile = file.toStdString();
  s.ImageWidth = w;
  s.ImageHeight = h;
  s.Pos = pos;
  s.Effect = 0;
  s.EffectSpeed = 100;
  return s;
}

QColor QuadrantColour(int px, int py, int w, int h) {
  // With an odd size the extra column or row falls to the right or bottom: at w = 5 the split is
  // 2, so columns 0 and 1 are left and 2 to 4 right.
  const bool right = px >= w / 2;
  const bool bottom = py >= h / 2;
  if (!bottom) return right ? QColor(Qt::green) : QColor(Qt::red);
  return right ? QColor(Qt::yellow) : QColor(Qt::blue);
}

QString MakeQuadrantBitmap(const QString& dir, const QString& name, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QuadrantColour(x, y, w, h));
  const QString path = QDir(dir).filePath(name);
  EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
  return path;
}

QString MakeVideo(const QString& dir, const QString& name, const QString& codec, QSize size, int fps,
                  const std::vector<QColor>& colours) {
  // One still picture per colour, then ffmpeg joins them at the frame rate.
  const QString frames = QDir(dir).filePath(name + QStringLiteral(".frames"));
  QDir().mkpath(frames);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(colours[i]);
    // Four padded digits match the f%04d.png pattern given to ffmpeg below: the eighth colour, i =
    // 7, becomes f0007.png.
    frame.save(QDir(frames).filePath(QStringLiteral("f%1.png").arg(i, 4, 10, QLatin1Char('0'))), "PNG");
  }
  const QString out = QDir(dir).filePath(name);
  // The frame rate stands before -i because it applies to reading the stills: 10 colours at 5 a
  // second make a video of 2 seconds.
  QStringList args{QStringLiteral("-v"),
                   QStringLiteral("error"),
                   QStringLiteral("-y"),
                   QStringLiteral("-framerate"),
                   QString::number(fps),
                   QStringLiteral("-i"),
                   QDir(frames).filePath(QStringLiteral("f%04d.png")),
                   QStringLiteral("-c:v"),
                   codec};
  if (codec == QStringLiteral("mjpeg"))
    args << QStringLiteral("-q:v") << QStringLiteral("2") << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuvj420p");
  if (codec == QStringLiteral("rawvideo")) args << QStringLiteral("-pix_fmt") << QStringLiteral("bgr24");
  args << out;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForStarted(10000)) {
    ADD_FAILURE() << "ffmpeg cannot be started";
    return {};
  }
  ffmpeg.waitForFinished(60000);
  if (ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
    return {};
  }
  return out;
}

QImage Screen(QWidget& window) {
  // A child widget may be passed too; the picture is still that of its whole top-level window.
  QWidget* top = window.window();
  return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool Near(QColor a, QColor b, int tolerance) {
  // Each channel is judged by itself and the tolerance is inclusive: at 40, a red of 215 is near
  // 255 but 214 is not.
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int NonBlack(const QImage& image, const QRect& area) {
  int count = 0;
  // Parts of the area outside the image are cut off, and an area wholly outside counts 0.
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    // Reading a row as QRgb needs an image of 32 bits a pixel, such as Screen returns.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((row[x] & 0x00ffffff) != 0) ++count;
  }
  return count;
}

}  // namespace brisolet::saver_test

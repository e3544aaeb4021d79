#pragma once
// What the saver window tests share: an application with a settings file of its own in a fresh
// folder and a recording error box, test pictures and videos made on the spot, and a look at what
// the window has put on the screen.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design/SaverSettings.h"
#include "platform/framework/Application.h"
#include "saver/ScreenSet.h"
#include "tests/support/RecordingErrors.h"

namespace brisolet::saver_test {

// One application per test: the settings file lives in `dir`, error boxes are recorded.
class SaverWorld {
 public:
  // `args`: the command line after the program's name (the saver's own by default).
  explicit SaverWorld(const std::vector<std::string>& args = {"/s"});
  ~SaverWorld();

  // Writes `design` under the program's key, as the designer's OK does (EffectSpeed included).
  void Store(const design::SaverSettings& design);

  // Runs the event loop for a while, so that posted events, paints and error boxes are handled.
  static void Settle(int milliseconds = 0);

  QTemporaryDir dir;
  std::vector<test_support::ShownError> errors;
  std::unique_ptr<platform::TApplication> app;
};

// A design of the image saver: `file` shown at w x h at `pos`, no effect, speed 100.
design::SaverSettings ImageDesign(const QString& file, int w, int h, int pos);

// A bitmap of w x h in four quadrants: red top left, green top right, blue bottom left, yellow
// bottom right (the split at half the width and half the height), saved as BMP in `dir`.
QString MakeQuadrantBitmap(const QString& dir, const QString& name, int w, int h);
// The quadrant colour of the bitmap above at (px, py) of a picture of w x h.
QColor QuadrantColour(int px, int py, int w, int h);

// An AVI of `codec` made with ffmpeg: one frame per colour at `fps` frames a second. Empty after a
// test failure (ffmpeg missing or failing).
QString MakeVideo(const QString& dir, const QString& name, const QString& codec, QSize size, int fps,
                  const std::vector<QColor>& colours);

// What a top-level window has put on the screen: the contents of its backing store, which the
// offscreen platform keeps as the window's picture.
QImage Screen(QWidget& window);

// Colour closeness for pictures that went through a lossy codec.
bool Near(QColor a, QColor b, int tolerance = 40);

// Pixels of `image` inside `area` that are not black.
int NonBlack(const QImage& image, const QRect& area);

// Monitors a test plugs in and out, given to the saver with UseScreens (the offscreen platform
// cannot change its screens).
class PluggedMonitors : public ScreenSet {
 public:
  explicit PluggedMonitors(std::vector<QRect> rects) : rects_(std::move(rects)) {}
  std::vector<Monitor> Monitors() const override {
    std::vector<Monitor> monitors;
    for (const QRect& r : rects_) monitors.push_back(Monitor{r, nullptr});
    return monitors;
  }
  // The monitors become `rects` (the primary first), and the saver hears of it.
  void Become(std::vector<QRect> rects) {
    rects_ = std::move(rects);
    emit Changed();
  }

 private:
  std::vector<QRect> rects_;
};

}  // namespace brisolet::saver_test

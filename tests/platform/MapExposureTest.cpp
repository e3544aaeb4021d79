// The exposure of a window just mapped, drawn once: which X events the filter drops (fed as the
// server sends them), and the show's own repaint drawn with the first exposure.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/framework/MapExposure.h"

namespace brisolet::platform {
namespace {

using Event = std::array<unsigned char, 32>;

void Put16(Event& e, int at, std::uint16_t v) { std::memcpy(e.data() + at, &v, sizeof v); }
void Put32(Event& e, int at, std::uint32_t v) { std::memcpy(e.data() + at, &v, sizeof v); }

// MapNotify / UnmapNotify as the window itself receives them (event window = window), or as its
// parent does (`to` another window).
Event Structure(std::uint8_t code, std::uint32_t window, std::uint16_t sequence, std::uint32_t to = 0) {
  Event e{};
  e[0] = code;
  Put16(e, 2, sequence);
  Put32(e, 4, to != 0 ? to : window);
  Put32(e, 8, window);
  return e;
}
Event Map(std::uint32_t w, std::uint16_t seq, std::uint32_t to = 0) { return Structure(19, w, seq, to); }
Event Unmap(std::uint32_t w, std::uint16_t seq) { return Structure(18, w, seq); }
// An Expose; `sent` sets the bit of an event another client sent; `count`, how many more of the
// same exposure follow it.
Event Expose(std::uint32_t w, std::uint16_t seq, int x, int y, int width, int height, bool sent = false,
             int count = 0) {
  Event e{};
  e[0] = static_cast<unsigned char>(12 | (sent ? 0x80 : 0));
  Put16(e, 2, seq);
  Put32(e, 4, w);
  Put16(e, 8, static_cast<std::uint16_t>(x));
  Put16(e, 10, static_cast<std::uint16_t>(y));
  Put16(e, 12, static_cast<std::uint16_t>(width));
  Put16(e, 14, static_cast<std::uint16_t>(height));
  Put16(e, 16, static_cast<std::uint16_t>(count));
  return e;
}

struct Step {
  Event event;
  bool dropped;
};

struct FilterCase {
  const char* name;
  std::vector<Step> steps;  // `kOurs` stands for the window of the test, 200 x 100
};

constexpr std::uint32_t kOurs = 0;  // replaced by the real window's id
constexpr std::uint32_t kOther = 0x7777777;

std::vector<FilterCase> Cases() {
  return {
      {"MapTimeExposureOfTheWholeWindow",
       {{Map(kOurs, 40), false}, {Expose(kOurs, 40, 0, 0, 200, 100), true}}},
      {"MapTimeExposureInPieces",
       {{Map(kOurs, 40), false},
        {Expose(kOurs, 40, 0, 0, 200, 30, false, 1), true},
        {Expose(kOurs, 40, 0, 30, 200, 70), true}}},
      // The sequence is 16 bits: minutes of video later, an exposure of the window uncovered may
      // carry the map's number again.
      {"AnExposureAfterTheMapsLastGoesThrough",
       {{Map(kOurs, 40), false},
        {Expose(kOurs, 40, 0, 0, 200, 100), true},
        {Expose(kOurs, 40, 0, 0, 200, 100), false}}},
      {"AnotherSequenceEndsTheMapsExposures",
       {{Map(kOurs, 40), false},
        {Expose(kOurs, 41, 0, 0, 200, 100), false},
        {Expose(kOurs, 40, 0, 0, 200, 100), false}}},
      {"LaterExposureGoesThrough", {{Map(kOurs, 40), false}, {Expose(kOurs, 41, 0, 0, 200, 100), false}}},
      {"ExposureBeyondWhatWasDrawnGoesThrough",
       {{Map(kOurs, 40), false}, {Expose(kOurs, 40, 0, 0, 300, 100), false}}},
      {"WithoutAMapNothingIsDropped", {{Expose(kOurs, 40, 0, 0, 200, 100), false}}},
      {"AfterAnUnmapNothingIsDropped",
       {{Map(kOurs, 40), false}, {Unmap(kOurs, 40), false}, {Expose(kOurs, 40, 0, 0, 200, 100), false}}},
      {"MappedAgainOnlyTheNewMapsExposure",
       {{Map(kOurs, 40), false},
        {Unmap(kOurs, 50), false},
        {Map(kOurs, 60), false},
        {Expose(kOurs, 60, 0, 0, 200, 100), true}}},
      {"AChildsMapSeenByItsParentArmsNothing",
       {{Map(kOurs, 40, kOther), false}, {Expose(kOurs, 40, 0, 0, 200, 100), false}}},
      {"AnotherProgramsWindowIsNotOurs",
       {{Map(kOther, 40), false}, {Expose(kOther, 40, 0, 0, 200, 100), false}}},
      {"ASentExposureOfTheMapsMomentToo",
       {{Map(kOurs, 40), false}, {Expose(kOurs, 40, 0, 0, 200, 100, true), true}}},
  };
}

TEST(MapExposureFilter, DropsOnlyTheExposureOfTheMapItself) {
  QWindow window;
  window.resize(200, 100);
  window.create();
  const auto ours = static_cast<std::uint32_t>(window.winId());
  ASSERT_NE(ours, 0u);
  for (const FilterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MapExposureFilter filter;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      Event e = c.steps[i].event;
      std::uint32_t id;
      std::memcpy(&id, e.data() + 4, sizeof id);
      if (id == kOurs) Put32(e, 4, ours);
      std::memcpy(&id, e.data() + 8, sizeof id);
      // Structure events name the window at 8; an Expose's 8 is its x and y.
      if ((e[0] & 0x7f) != 12 && id == kOurs) Put32(e, 8, ours);
      EXPECT_EQ(filter.Drops(e.data()), c.steps[i].dropped) << "step " << i;
    }
  }
}

TEST(MapExposureFilter, GivesOtherEventKindsAndTypesThrough) {
  MapExposureFilter filter;
  Event e = Expose(1, 1, 0, 0, 1, 1);
  EXPECT_FALSE(filter.nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), e.data(), nullptr));
  EXPECT_FALSE(filter.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), nullptr, nullptr));
}

// Counts the toolkit's posted repaints of a whole window (QEvent::UpdateLater) it delivers.
class UpdateLaterCount : public QObject {
 public:
  int delivered = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateLater) ++delivered;
    return false;
  }
};

// The show's repaint of the whole window is handled at once, while the window waits for its first
// exposure, and nothing of it is left in the queue to be drawn after that exposure; the control
// row shows that the show does post one (otherwise the first row would prove nothing).
TEST(PaintWithFirstExposure, TheShowsRepaintIsHandledBeforeTheFirstExposure) {
  struct Row {
    const char* name;
    bool handledAtShow;
    int atShow;
    int later;
  };
  for (const Row& row : {Row{"HandledAtShow", true, 1, 0}, Row{"LeftInTheQueue", false, 0, 1}}) {
    SCOPED_TRACE(row.name);
    QWidget window;
    window.resize(200, 100);
    UpdateLaterCount count;
    window.installEventFilter(&count);
    window.show();
    if (row.handledAtShow) PaintWithFirstExposure(&window);
    EXPECT_EQ(count.delivered, row.atShow);
    const int before = count.delivered;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(count.delivered - before, row.later);
    window.removeEventFilter(&count);
  }
}

}  // namespace
}  // namespace brisolet::platform

// TUpDown: a 16-bit position in a range; clicks only from the user's arrows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/controls/UpDown.h"

namespace brisolet::platform {
namespace {

// The range is applied before the position is set, so `expected` is what remains of `set` after
// both the cut to 16 bits and the range.
struct PositionCase {
  const char* name;
  int minimum, maximum;
  int set;
  int expected;
};

class UpDownPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(UpDownPositionTest, CodeSetsA16BitPositionInsideTheRangeAndRaisesNothing) {
  const PositionCase& c = GetParam();
  TUpDown upDown;
  upDown.setMinimum(c.minimum);
  upDown.setMaximum(c.maximum);
  QSignalSpy clicks(&upDown, &TUpDown::clicked);
  upDown.setPosition(c.set);
  EXPECT_EQ(upDown.position(), c.expected);
  EXPECT_EQ(clicks.count(), 0);
}

// The cut comes before the range: 65836 loses 65536 and lands at 300, where clamping first would
// give 800. 40000 has the sign bit set and becomes -25536. 70000 becomes 4464, still above 600, so
// it is held there.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpDownPositionTest,
    ::testing::Values(PositionCase{"InRange", 0, 600, 320, 320},
                      PositionCase{"AboveTheRangeHoldsTheMaximum", 0, 600, 640, 600},
                      PositionCase{"BelowTheRangeHoldsTheMinimum", 0, 800, -3, 0},
                      PositionCase{"CutTo16BitsFirst", 0, 800, 65536 + 300, 300},
                      PositionCase{"CutTo16BitsIsSigned", -32768, 32767, 40000, 40000 - 65536},
                      PositionCase{"CutTo16BitsThenHeld", 0, 600, 70000, 600}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// The arrows are clicked as real child buttons with mouse events, so the control is given a size
// and shown before a test uses it.
class UpDownClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    upDown.setMinimum(0);
    upDown.setMaximum(600);
    upDown.resize(17, 17);
    upDown.show();
  }
  void ClickUp() { QTest::mouseClick(upDown.UpButton(), Qt::LeftButton); }
  void ClickDown() { QTest::mouseClick(upDown.DownButton(), Qt::LeftButton); }
  TUpDown upDown;
};

TEST_F(UpDownClickTest, EachArrowClickStepsByOneAndRaisesItsButton) {
  upDown.setPosition(240);
  QSignalSpy clicks(&upDown, &TUpDown::clicked);
  ClickUp();
  EXPECT_EQ(upDown.position(), 241);
  ClickDown();
  ClickDown();
  EXPECT_EQ(upDown.position(), 239);
  ASSERT_EQ(clicks.count(), 3);
  EXPECT_EQ(clicks[0][0].value<UDBtnType>(), UDBtnType::btNext);
  EXPECT_EQ(clicks[1][0].value<UDBtnType>(), UDBtnType::btPrev);
}

TEST_F(UpDownClickTest, AtItsLimitAClickStillRaisesButTheRangeHolds) {
  upDown.setPosition(640);  // a size button beyond the range
  QSignalSpy clicks(&upDown, &TUpDown::clicked);
  // The position is already held at 600, so this click cannot move it, yet the signal is still
  // counted. A listener must not take a click as proof of a change.
  ClickUp();
  EXPECT_EQ(upDown.position(), 600);
  EXPECT_EQ(clicks.count(), 1);
  ClickDown();
  EXPECT_EQ(upDown.position(), 599);
  upDown.setPosition(0);
  ClickDown();
  EXPECT_EQ(upDown.position(), 0) << "no wrap";
}

TEST_F(UpDownClickTest, WrapGoesRoundTheRange) {
  upDown.setWrap(true);
  upDown.setPosition(600);
  ClickUp();
  EXPECT_EQ(upDown.position(), 0);
  ClickDown();
  EXPECT_EQ(upDown.position(), 600);
}

TEST(UpDownAssociateTest, TheEditShowsThePositionAndATypedNumberIsSteppedFrom) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  edit->setObjectName(QStringLiteral("GenEdtWait"));
  auto* upDown = new TUpDown(&window);
  // The edit is found by its object name, which is set before this call. Typing 7 does not go
  // through the control, so the click must read the text: 7 gives 8, where the stored position 1
  // would give 2.
  upDown->setAssociateName(QStringLiteral("GenEdtWait"));
  upDown->setGeometry(40, 0, 16, 21);
  window.show();
  upDown->setPosition(1);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  edit->setText(QStringLiteral("7"));
  QTest::mouseClick(upDown->UpButton(), Qt::LeftButton);
  EXPECT_EQ(upDown->position(), 8);
  EXPECT_EQ(edit->text(), QStringLiteral("8"));
}

}  // namespace
}  // namespace brisolet::platform

// The real designer dialog on a scaled screen (ctest runs this program under QT_SCALE_FACTOR 1.5
// and 2): the whole dialog grows with the factor, and on every page every caption still fits its
// control. On a scaled screen Qt lays text out unhinted, so a caption can come out wider than at
// the factor 1 for which the form was laid out; these checks measure each control at the factor
// in force.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include "platform/controls/Label.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/EventLoop.h"
#include "ui_ConfigForm.h"

namespace brisolet {
namespace {

QString Plain(QString text) { return text.remove(u'&'); }

std::string Name(const QWidget* w) { return w->objectName().toStdString(); }

class HiDpiDesigner : public testing::DesignerTest {
 protected:
  void SetUp() override {
    testing::DesignerTest::SetUp();
    bool ok = false;
    factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok) GTEST_SKIP() << "runs under QT_SCALE_FACTOR (ctest gives it 1.5 and 2)";
    ShowForm();
  }

  // Visits each page in turn, the way the user would, and runs `check` on it.
  template <class Check>
  void OnEveryPage(Check check) {
    QTabWidget* pages = form->ui->InfoPage;
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      ASSERT_TRUE(test_support::RunQueued()) << "the page is shown and laid out";
      SCOPED_TRACE(pages->tabText(i).toStdString());
      check(pages->widget(i));
    }
  }

  double factor = 1;
};

TEST_F(HiDpiDesigner, TheDialogGrowsAsAWhole) {
  EXPECT_DOUBLE_EQ(form->devicePixelRatioF(), factor);
  // The layout keeps its logical pixels: the form's client area and the page control's place.
  EXPECT_EQ(form->size(), QSize(373, 440));
  const QImage shot = form->grab().toImage();
  EXPECT_EQ(shot.size(), (QSizeF(373, 440) * factor).toSize()) << "the picture is in device pixels";
}

TEST_F(HiDpiDesigner, EveryButtonCaptionFits) {
  OnEveryPage([](QWidget* page) {
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
      if (b->text().isEmpty() || !b->isVisible()) continue;
      SCOPED_TRACE(Name(b));
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
      const QFontMetricsF fm(b->font());
      EXPECT_LE(fm.horizontalAdvance(Plain(b->text())), contents.width());
      EXPECT_LE(fm.height(), b->height() - 2);
    }
  });
}

TEST_F(HiDpiDesigner, EveryCheckBoxAndRadioButtonCaptionFits) {
  OnEveryPage([](QWidget* page) {
    QList<QAbstractButton*> boxes;
    for (QCheckBox* b : page->findChildren<QCheckBox*>()) boxes << b;
    for (QRadioButton* b : page->findChildren<QRadioButton*>()) boxes << b;
    for (QAbstractButton* b : boxes) {
      if (!b->isVisible()) continue;
      SCOPED_TRACE(Name(b));
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
      const QRect contents = b->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
      const QFontMetricsF fm(b->font());
      // The type buttons' own sizes reach past their group box (as at the factor 1): their
      // captions must end inside it.
      const int room = qMin(contents.right() + 1, b->parentWidget()->width() - b->x()) - contents.x();
      EXPECT_LE(fm.horizontalAdvance(Plain(b->text())), room);
      EXPECT_LE(fm.height(), b->height());
    }
  });
}

// Compares each label's size with its size hint: an auto-size label takes its text's size at the
// factor in force, a word-wrapped one must hold its text at its width, and neither may reach past
// its parent.
TEST_F(HiDpiDesigner, EveryLabelHoldsItsText) {
  OnEveryPage([](QWidget* page) {
    for (QLabel* l : page->findChildren<QLabel*>()) {
      if (!l->isVisible() || l->text().isEmpty()) continue;
      SCOPED_TRACE(Name(l));
      if (l->wordWrap()) {
        EXPECT_LE(l->heightForWidth(l->width()), l->height());
      } else {
        EXPECT_GE(l->width(), l->sizeHint().width());
        EXPECT_GE(l->height(), l->sizeHint().height());
      }
      EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry()))
          << l->x() << "," << l->y() << " " << l->width() << "x" << l->height() << " in "
          << l->parentWidget()->width() << "x" << l->parentWidget()->height();
    }
  });
}

TEST_F(HiDpiDesigner, EveryGroupTitleFits) {
  OnEveryPage([](QWidget* page) {
    for (QGroupBox* g : page->findChildren<QGroupBox*>()) {
      if (!g->isVisible() || g->title().isEmpty()) continue;
      SCOPED_TRACE(Name(g));
      EXPECT_LE(QFontMetricsF(g->font()).horizontalAdvance(Plain(g->title())) + 16, g->width());
    }
  });
}

TEST_F(HiDpiDesigner, EveryComboBoxShowsItsLongestItem) {
  OnEveryPage([](QWidget* page) {
    for (QComboBox* c : page->findChildren<QComboBox*>()) {
      if (!c->isVisible()) continue;
      SCOPED_TRACE(Name(c));
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      const QRect field =
          c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      const QFontMetricsF fm(c->font());
      for (int i = 0; i < c->count(); ++i)
        EXPECT_LE(fm.horizontalAdvance(c->itemText(i)), field.width()) << i;
      EXPECT_LE(fm.height(), field.height() + 2);
    }
  });
}

// The page tabs are not elided: each tab holds its title with the style's spacing around it.
TEST_F(HiDpiDesigner, EveryPageTabShowsItsWholeTitle) {
  QTabBar* bar = form->ui->InfoPage->tabBar();
  const QFontMetricsF fm(bar->font());
  const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
  for (int i = 0; i < bar->count(); ++i) {
    SCOPED_TRACE(bar->tabText(i).toStdString());
    EXPECT_LE(fm.horizontalAdvance(Plain(bar->tabText(i))) + space, bar->tabRect(i).width());
    EXPECT_LE(fm.height(), bar->tabRect(i).height());
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
  }
}

}  // namespace
}  // namespace brisolet

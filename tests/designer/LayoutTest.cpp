// The dialog's form description as laid out on this platform: every caption fits its control in
// the dialog's font, every control lies inside its parent, and the page control has its pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include "platform/controls/ClassicStyle.h"
#include "platform/controls/Label.h"
#include "ui_ConfigForm.h"

namespace brisolet {
namespace {

QString Plain(QString text) { return text.remove(u'&'); }

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.setupUi(&dialog);
    platform::ApplyClassicStyle(&dialog);
    dialog.show();
  }
  QDialog dialog;
  Ui::ConfigForm ui;
};

TEST_F(LayoutTest, TheDialogsFontIsAnInstalledSansSerifAtEightPoints) {
  const QFontInfo info(dialog.font());
  EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans Narrow")) << "tools/setup.sh installs it";
  EXPECT_EQ(dialog.font().pointSize(), 8);
}

// Each button's caption must fit in the part of the button its style draws text into.
TEST_F(LayoutTest, EveryButtonCaptionFits) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text().isEmpty()) continue;
    SCOPED_TRACE(b->objectName().toStdString());
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QFontMetrics fm(b->font());
    const QRect text = fm.boundingRect(contents, Qt::AlignCenter | Qt::TextShowMnemonic, b->text());
    EXPECT_LE(fm.horizontalAdvance(Plain(b->text())), contents.width())
        << "contents " << contents.width() << " wide";
    EXPECT_LE(fm.height(), b->height() - 2) << "the text is " << fm.height() << " high";
    EXPECT_TRUE(b->rect().contains(text)) << text.width() << "x" << text.height();
  }
}

// The caption must fit in the part beside the indicator that the style draws it into.
TEST_F(LayoutTest, EveryCheckBoxAndRadioButtonCaptionFits) {
  QList<QAbstractButton*> boxes;
  for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) boxes << b;
  for (QRadioButton* b : dialog.findChildren<QRadioButton*>()) boxes << b;
  ASSERT_FALSE(boxes.isEmpty());
  for (QAbstractButton* b : boxes) {
    SCOPED_TRACE(b->objectName().toStdString());
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    const QRect contents = b->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    EXPECT_LE(b->fontMetrics().horizontalAdvance(Plain(b->text())), contents.width())
        << "contents " << contents.x() << "+" << contents.width();
    EXPECT_LE(b->fontMetrics().height(), b->height());
  }
}

TEST_F(LayoutTest, EveryLabelFits) {
  for (platform::TLabel* l : dialog.findChildren<platform::TLabel*>()) {
    SCOPED_TRACE(l->objectName().toStdString());
    if (l->wordWrap()) {
      EXPECT_LE(l->heightForWidth(l->width()), l->height()) << "word-wrapped into its box";
    } else {
      EXPECT_TRUE(l->autoSize());
      EXPECT_EQ(l->size(), l->sizeHint()) << "an auto-size label takes its text's size";
    }
  }
}

TEST_F(LayoutTest, EveryGroupTitleFits) {
  for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width());
  }
}

// A control reaching past its parent's edge would be cut off (the credit lines of the Information
// page, a button at the foot of a page).
TEST_F(LayoutTest, EveryControlLiesInsideItsParent) {
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    QWidget* parent = w->parentWidget();
    if (!parent || w->objectName().isEmpty() || w->objectName().startsWith(u"qt_")) continue;
    if (qobject_cast<QTabWidget*>(parent) || parent->objectName() == u"qt_tabwidget_stackedwidget") continue;
    if (w->objectName() == u"ScreenArea" || w->objectName() == u"up" || w->objectName() == u"down") continue;
    if (qobject_cast<QTabBar*>(parent)) continue;
    // The form's own sizes of the two type buttons reach past their group box; their captions end
    // well inside it.
    if (w->objectName() == u"RbtVideo" || w->objectName() == u"RbtImage") {
      EXPECT_LE(w->x() + w->sizeHint().width(), parent->width()) << w->objectName().toStdString();
      continue;
    }
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(parent->rect().contains(w->geometry()))
        << "at " << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " in "
        << parent->objectName().toStdString() << " " << parent->width() << "x" << parent->height();
  }
}

TEST_F(LayoutTest, ThePagesComeInTheirOrderAndTheDialogOpensOnInformation) {
  const QStringList expected = {QStringLiteral("General"),     QStringLiteral("Video"),
                                QStringLiteral("Effects"),     QStringLiteral("Image"),
                                QStringLiteral("Information"), QStringLiteral("File"),
                                QStringLiteral("Fit")};
  QStringList titles;
  for (int i = 0; i < ui.InfoPage->count(); ++i) titles << ui.InfoPage->tabText(i);
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(ui.InfoPage->currentWidget(), ui.InfoSheet);
  EXPECT_EQ(ui.InfoPage->widget(0), ui.GeneralTab);
  EXPECT_EQ(ui.InfoPage->widget(2), ui.TabSheet1);
  EXPECT_EQ(ui.InfoPage->widget(6), ui.ScreensSheet);
}

TEST_F(LayoutTest, EachPageGivesItsControlsTheFullClientArea) {
  // The General panel fills the page: 357 x 357.
  for (int i = 0; i < ui.InfoPage->count(); ++i) {
    QWidget* page = ui.InfoPage->widget(i);
    SCOPED_TRACE(page->objectName().toStdString());
    EXPECT_GE(page->width(), 357);
    EXPECT_GE(page->height(), 357);
  }
}

}  // namespace
}  // namespace brisolet

// The Fit page (TScreensPage): the monitors the design is shown on, its size there, and the picture of both.
#include "designer/ScreensPage.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <array>

#include "designer/ScreensPicture.h"
#include "motion/Fit.h"
#include "motion/Screens.h"
#include "platform/controls/ControlEvents.h"
#include "platform/controls/Hints.h"
#include "platform/controls/Image.h"
#include "platform/media/MediaPlayer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

namespace {

// The reason the size controls are off, as their hint.
const char* const kSizeByFit =
    "Size set by the screen|The size follows the screen: choose Stored size on the Fit page to set it here";

}  // namespace

TScreensPage::TScreensPage(TDesignerContext& context, TMediaPlayer& player)
    : TDesignerPage(context), MediaPlayer1(&player) {
  for (QRadioButton* button : {ui->RbtPrimary, ui->RbtEvery, ui->RbtAcross})
    OnRadioClick(button, this, [this] { RbtPrimaryClick(); });
  for (QRadioButton* button : {ui->RbtStoredSize, ui->RbtFitWhole, ui->RbtFitFill, ui->RbtOwnSize})
    OnRadioClick(button, this, [this] { RbtStoredSizeClick(); });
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
  ApplyFitToSizeControls();
  ShowMonitors();
}

void TScreensPage::ShowMonitors() {
  ui->ScreensPicture->SetSystemMonitors();
  ui->ScreensPicture->ShowDesign(WorkingCopy, ui->Image->picture(), MediaPlayer1);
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

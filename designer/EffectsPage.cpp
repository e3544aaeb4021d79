// The Effects page: which effect the saver uses and its parameters, while the logo moves in the
// panel that stands for the screen. The radio buttons only say which preview runs; Effect changes
// when the user picks one of the three live buttons, so a stored effect survives the dialog
// untouched until then.
#include "designer/EffectsPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>

#include "designer/MoveImage.h"
#include "motion/CircleMotion.h"
#include "motion/FloatMotion.h"
#include "platform/controls/ControlEvents.h"
#include "platform/controls/Panel.h"
#include "platform/framework/ScrTimer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

TEffectsPage::TEffectsPage(TDesignerContext& context, TScrTimer& timer)
    : TDesignerPage(context), EffectsTimer(&timer) {
  EffectsTimer->SetOnTimer([this] { EffectsTimerTimer(); });
  OnRadioClick(ui->BtnNoEffect, this, [this] { BtnNoEffectClick(); });
  OnRadioClick(ui->BtnFlootingLogo, this, [this] { BtnFlootingLogoClick(); });
  OnRadioClick(ui->BtnCircleLogo, this, [this] { BtnCircleLogoClick(); });
  OnScrollChange(ui->FlootSpeed, this, [this] { FlootSpeedChange(); });
  OnScrollChange(ui->FlootHstep, this, [this] { FlootHstepChange(); });
  OnScrollChange(ui->FlootVstep, this, [this] { FlootVstepChange(); });
  OnScrollChange(ui->ScrCircleSpeed, this, [this] { ScrCircleSpeedChange(); });
  OnScrollChange(ui->ScrCircleDiameter, this, [this] { ScrCircleDiameterChange(); });
  OnCheckClick(ui->ChkElipse, this, [this] { ChkElipseClick(); });
  OnScrollChange(ui->ScrCircle2ndDiameter, this, [this] { ChkElipseClick(); });
  OnCheckClick(ui->ChcToCenter, this, [this] { ChcToCenterClick(); });
  OnScrollChange(ui->ScrCircleNr, this, [this] { ChcToCenterClick(); });
}

void TEffectsPage::FillControls() {
  EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
  ui->FlootSpeed->setValue(WorkingCopy.EffectSpeed);
  ui->FlootHstep->setValue(WorkingCopy.HstepF);
  ui->FlootVstep->setValue(WorkingCopy.VstepF);
  ui->ScrCircleSpeed->setValue(WorkingCopy.EffectSpeed);
  ui->ScrCircle2ndDiameter->setValue(WorkingCopy.DiaMeter1);
  ui->ScrCircleDiameter->setValue(WorkingCopy.DiaMeter);
  ui->ScrCircleNr->setValue(WorkingCopy.CircleCenterNo);
  ui->ScrCircleNr->setEnabled(WorkingCopy.CircleCenterEnabled);
}

void TEffectsPage::StopEffectPreview() {
  EffectsTimer->SetEnabled(false);
  ui->FlootingLogoEffects->hide();
  ui->CircleEffects->hide();
  ui->EffectsPanel->setCaption(QStringLiteral("No Effects Selected....."));
  ui->QuorvelVlogo->hide();
}

void TEffectsPage::BtnNoEffectClick() {
  WorkingCopy.Effect = motion::EffectNone;
  StopEffectPreview();
}

void TEffectsPage::BtnFlootingLogoClick() {
  ui->BtnFlootingLogo->setChecked(true);
  WorkingCopy.Effect = motion::EffectFlooting;
  ui->QuorvelVlogo->show();
  ui->EffectsPanel->setCaption(QString());
  ui->FlootingLogoEffects->show();
  ui->CircleEffects->hide();
  motion::FloatStart(FloatMotion, LogoPos, motion::Position{0, 0}, WorkingCopy.HstepF, WorkingCopy.VstepF);
  // The interval is the opening fill's speed or the last speed change.
  EffectsTimer->SetEnabled(true);
}

void TEffectsPage::BtnCircleLogoClick() {
  ui->BtnCircleLogo->setChecked(true);
  WorkingCopy.Effect = motion::EffectCircle;
  ui->QuorvelVlogo->show();
  ui->EffectsPanel->setCaption(QString());
  ui->FlootingLogoEffects->hide();
  ui->CircleEffects->show();
  // A change of either box runs its handler at once, which arms or disarms the spiral; the orbit
  // start below keeps the countdowns, so this is the only way the spiral is re-armed here.
  ui->ChcToCenter->setChecked(WorkingCopy.CircleCenterEnabled);
  if (WorkingCopy.ElipseEnabled) {
    ui->ChkElipse->setChecked(true);
    ui->ScrCircle2ndDiameter->setEnabled(true);
  }
  motion::CircleStart(CircleMotion, WorkingCopy.DiaMeter, WorkingCopy.DiaMeter1);
  EffectsTimer->SetEnabled(true);
}

void TEffectsPage::EffectsTimerTimer() {
  if (LoadingGuard) return;
  const int cw = ui->EffectsPanel->width();
  const int ch = ui->EffectsPanel->height();
  if (WorkingCopy.Effect == motion::EffectFlooting) {
    motion::FloatStep(FloatMotion, LogoPos, cw, ch, motion::kLogoWidth, motion::kLogoHeight);
  } else if (WorkingCopy.Effect == motion::EffectCircle) {
    const motion::PreviewCircleSettings circle{WorkingCopy.DiaMeter, WorkingCopy.DiaMeter1,
                                               WorkingCopy.CircleCenterNo, WorkingCopy.CircleCenterEnabled};
    motion::PreviewCircleStep(CircleMotion, LogoPos, circle, cw, ch);
  }
  ui->QuorvelVlogo->move(LogoPos.x, LogoPos.y);
}

void TEffectsPage::FlootSpeedChange() {
  if (LoadingGuard) return;
  WorkingCopy.EffectSpeed = ui->FlootSpeed->value();
  EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
}

void TEffectsPage::FlootHstepChange() {
  if (LoadingGuard) return;
  WorkingCopy.HstepF = ui->FlootHstep->value();
  // The logo keeps its direction and changes only its speed.
  motion::SetFloatStepX(FloatMotion, WorkingCopy.HstepF);
}

void TEffectsPage::FlootVstepChange() {
  if (LoadingGuard) return;
  WorkingCopy.VstepF = ui->FlootVstep->value();
  motion::SetFloatStepY(FloatMotion, WorkingCopy.VstepF);
}

void TEffectsPage::ScrCircleSpeedChange() {
  if (LoadingGuard) return;
  WorkingCopy.EffectSpeed = ui->ScrCircleSpeed->value();
  // Unlike the floating speed bar, a change while the timer stands leaves its interval alone.
  if (EffectsTimer->Enabled()) EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
}

void TEffectsPage::ScrCircleDiameterChange() {
  if (LoadingGuard) return;
  WorkingCopy.DiaMeter = ui->ScrCircleDiameter->value();
  CircleMotion.curX = WorkingCopy.DiaMeter;
  // Without the ellipse the orbit is a circle: the saver reads only the two diameters.
  if (!ui->ChkElipse->isChecked()) {
    WorkingCopy.DiaMeter1 = WorkingCopy.DiaMeter;
    CircleMotion.curY = WorkingCopy.DiaMeter;
  }
  ChcToCenterClick();
}

void TEffectsPage::ChkElipseClick() {
  if (LoadingGuard) return;
  if (ui->ChkElipse->isChecked()) {
    WorkingCopy.ElipseEnabled = true;
    ui->ScrCircle2ndDiameter->setEnabled(true);
    WorkingCopy.DiaMeter1 = ui->ScrCircle2ndDiameter->value();
    CircleMotion.curY = WorkingCopy.DiaMeter1;
  } else {
    // The second bar keeps its position while disabled.
    WorkingCopy.ElipseEnabled = false;
    ui->ScrCircle2ndDiameter->setEnabled(false);
    WorkingCopy.DiaMeter1 = WorkingCopy.DiaMeter;
    CircleMotion.curY = WorkingCopy.DiaMeter;
    CircleMotion.curX = WorkingCopy.DiaMeter;
  }
  ChcToCenterClick();
}

void TEffectsPage::ChcToCenterClick() {
  if (LoadingGuard) return;
  // Every change of the orbit ends here, so the orbit goes back to full size; with To Center ticked
  // the spiral starts again at count 0, without it the angle runs on.
  if (ui->ChcToCenter->isChecked()) {
    ui->ScrCircleNr->setEnabled(true);
    WorkingCopy.CircleCenterNo = ui->ScrCircleNr->value();
    motion::ArmSpiral(CircleMotion, WorkingCopy.CircleCenterEnabled, WorkingCopy.CircleCenterNo,
                      WorkingCopy.DiaMeter, WorkingCopy.DiaMeter1, ui->ChkElipse->isChecked());
  } else {
    ui->ScrCircleNr->setEnabled(false);
    motion::DisarmSpiral(CircleMotion, WorkingCopy.CircleCenterEnabled, WorkingCopy.DiaMeter,
                         WorkingCopy.DiaMeter1, ui->ChkElipse->isChecked());
  }
}

}  // namespace brisolet

// The Effects page: which effect the saver uses and its parameters, while the logo moves in the
// panel that stands for the screen. The radio buttons only say which preview runs; Effect changes
// when the user picks one of the three live buttons, so a stored effect survives the dialog
// untouched until then.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>

#include "designer/ConfigForm.h"
#include "designer/MoveImage.h"
#include "motion/CircleMotion.h"
#include "motion/FloatMotion.h"
#include "platform/controls/ControlEvents.h"
#include "platform/controls/Panel.h"
#include "platform/framework/ScrTimer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

void TConfigForm::StopEffectPreview() {
  EffectsTimer->SetEnabled(false);
  ui->FlootingLogoEffects->hide();
  ui->CircleEffects->hide();
  ui->EffectsPanel->setCaption(QStringLiteral("No Effects Selected....."));
  ui->QuorvelVlogo->hide();
}

void TConfigForm::BtnNoEffectClick() {
  WorkingCopy.Effect = motion::EffectNone;
  StopEffectPreview();
}

void TConfigForm::BtnFlootingLogoClick() {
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

void TConfigForm::BtnCircleLogoClick() {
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

void TConfigForm::EffectsTimerTimer() {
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

void TConfigForm::FlootSpeedChange() {
  if (LoadingGuard) return;
  WorkingCopy.EffectSpeed = ui->FlootSpeed->value();
  EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
}

void TConfigForm::FlootHstepChange() {
  if (LoadingGuard) return;
  WorkingCopy.HstepF = ui->FlootHstep->value();
  // The logo keeps its direction and changes only its speed.
  motion::SetFloatStepX(FloatMotion, WorkingCopy.HstepF);
}

void TConfigForm::FlootVstepChange() {
  if (LoadingGuard) return;
  WorkingCopy.VstepF = ui->FlootVstep->value();
  motion::SetFloatStepY(FloatMotion, WorkingCopy.VstepF);
}

void TConfigForm::ScrCircleSpeedChange() {
  if (LoadingGuard) return;
  WorkingCopy.EffectSpeed = ui->ScrCircleSpeed->value();
  // Unlike the floating speed bar, a change while the timer stands leaves its interval alone.
  if (EffectsTimer->Enabled()) EffectsTimer->SetInterval(WorkingCopy.EffectSpeed);
}

void TConfigForm::ScrCircleDiameterChange() {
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

void TConfigForm::ChkElipseClick() {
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

void TConfigForm::ChcToCenterClick() {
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

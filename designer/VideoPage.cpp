// The Video page: the video preview, its size and its anchor. FormShow, the dialog's show handler,
// lives here because all it does concerns this page.
#include <QLineEdit>

#include "designer/ConfigForm.h"
#include "motion/Placement.h"
#include "platform/media/MediaPlayer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

void TConfigForm::FormShow() {
  PW = ui->ShowPanel->width();
  PH = ui->ShowPanel->height();
  if (MediaPlayer1->FileName().empty()) return;
  OpenVideoPreview();
  MediaPlayer1->Play();
}

void TConfigForm::OpenVideoPreview() {
  // The panel turns black first: a video that fails to open leaves it black and empty.
  ui->ShowPanel->setCaption(QString());
  ui->ShowPanel->setColor(Qt::black);
  MediaPlayer1->SetEnabled(true);
  MediaPlayer1->Open();
  MediaPlayer1->SetDisplay(ui->ShowPanel);
  ApplyPreviewRect();
}

void TConfigForm::ApplyPreviewRect() {
  motion::ComputePreviewRect(PreviewRect, PW, PH, WorkingCopy.Hsize, WorkingCopy.Vsize, WorkingCopy.Pos);
  MediaPlayer1->SetDisplayRect(QRect(PreviewRect.Left, PreviewRect.Top, PreviewRect.Width, PreviewRect.Height));
}

void TConfigForm::ResetVideoPreview() {
  MediaPlayer1->Close();
  MediaPlayer1->SetEnabled(false);
  MediaPlayer1->SetFileName(std::string());
  WorkingCopy.FileName.clear();
  // Hidden and shown again, so that it repaints without the last frame.
  ui->ShowPanel->hide();
  ui->ShowPanel->show();
  ui->ShowPanel->setCaption(QStringLiteral("No Video Selected....."));
  ui->ShowPanel->setButtonFaceColor();
}

void TConfigForm::BtnChooseVidClick() {
  OpenDialog.Filter = QStringLiteral(
      "Avi Video *.avi|*.avi|All videos|*.avi;*.mp4;*.m4v;*.mkv;*.webm;*.mov");
  // A video in the preview goes first; a cancelled dialog leaves it removed.
  if (MediaPlayer1->Enabled()) ResetVideoPreview();
  if (!OpenDialog.Execute()) return;
  const std::string name = OpenDialog.FileName.toStdString();
  MediaPlayer1->SetFileName(name);
  WorkingCopy.FileName = name;
  OpenVideoPreview();
  MediaPlayer1->Play();
}

void TConfigForm::MediaPlayer1Notify() {
  // Each Play asks for the next notification and rewinds at the end, so the video repeats for as
  // long as it stays in the preview. A reset's own notification finds the player disabled.
  if (MediaPlayer1->Enabled()) MediaPlayer1->Play();
}

void TConfigForm::SetVideoSize(std::int32_t hsize, std::int32_t vsize) {
  WorkingCopy.Hsize = hsize;
  WorkingCopy.Vsize = vsize;
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
  // Positions set from code raise no click events.
  ui->UpDownHsize->setPosition(WorkingCopy.Hsize);
  ui->UpDownVsize->setPosition(WorkingCopy.Vsize);
  ApplyPreviewRect();
}

void TConfigForm::Btn160Click() { SetVideoSize(160, 120); }
void TConfigForm::Btn240Click() { SetVideoSize(240, 180); }
void TConfigForm::Btn320Click() { SetVideoSize(320, 240); }
// "300*400" gives a video 400 wide and 300 high, the reverse of its caption.
void TConfigForm::Btn300Click() { SetVideoSize(400, 300); }
void TConfigForm::Btn640Click() { SetVideoSize(640, 480); }

void TConfigForm::UpDownVsizeClick() {
  WorkingCopy.Vsize = ui->UpDownVsize->position();
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ApplyPreviewRect();
}

void TConfigForm::UpDownHsizeClick() {
  WorkingCopy.Hsize = ui->UpDownHsize->position();
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
  ApplyPreviewRect();
}

void TConfigForm::SetVideoPos(std::int32_t pos) {
  WorkingCopy.Pos = pos;
  ApplyPreviewRect();
}

void TConfigForm::BtnTopLeftClick() { SetVideoPos(1); }
void TConfigForm::BtnBotLeftClick() { SetVideoPos(2); }
void TConfigForm::BtnCenterClick() { SetVideoPos(3); }
void TConfigForm::BtnTopRightClick() { SetVideoPos(4); }
void TConfigForm::BtnBotRightClick() { SetVideoPos(5); }

}  // namespace brisolet

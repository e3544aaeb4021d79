// The Video page: the video preview, its size and its anchor.
#include "designer/VideoPage.h"

#include <QLineEdit>

#include "platform/controls/FileDialogs.h"
#include "platform/controls/Guard.h"
#include "platform/controls/UpDown.h"
#include "platform/framework/Form.h"
#include "platform/media/MediaPlayer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

TVideoPage::TVideoPage(TDesignerContext& context, TMediaPlayer& player, TOpenDialog& chooser)
    : TDesignerPage(context), MediaPlayer1(&player), OpenDialog(chooser) {
  MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };
  ConnectClick(ui->BtnChooseVid, [this] { BtnChooseVidClick(); });
  ConnectClick(ui->Btn160, [this] { Btn160Click(); });
  ConnectClick(ui->Btn240, [this] { Btn240Click(); });
  ConnectClick(ui->Btn320, [this] { Btn320Click(); });
  ConnectClick(ui->Btn300, [this] { Btn300Click(); });
  ConnectClick(ui->Btn640, [this] { Btn640Click(); });
  connect(ui->UpDownVsize, &TUpDown::clicked, this, [this] { Guard([this] { UpDownVsizeClick(); }); });
  connect(ui->UpDownHsize, &TUpDown::clicked, this, [this] { Guard([this] { UpDownHsizeClick(); }); });
  ConnectClick(ui->BtnTopLeft, [this] { BtnTopLeftClick(); });
  ConnectClick(ui->BtnBotLeft, [this] { BtnBotLeftClick(); });
  ConnectClick(ui->BtnCenter, [this] { BtnCenterClick(); });
  ConnectClick(ui->BtnTopRight, [this] { BtnTopRightClick(); });
  ConnectClick(ui->BtnBotRight, [this] { BtnBotRightClick(); });
}

void TVideoPage::FillControls() {
  ui->UpDownHsize->setPosition(WorkingCopy.Hsize);
  ui->UpDownVsize->setPosition(WorkingCopy.Vsize);
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
}

void TVideoPage::FormShow() {
  PW = ui->ShowPanel->width();
  PH = ui->ShowPanel->height();
  if (MediaPlayer1->FileName().empty()) return;
  OpenVideoPreview();
  MediaPlayer1->Play();
}

void TVideoPage::OpenVideoPreview() {
  // The panel turns black first: a video that fails to open leaves it black and empty.
  ui->ShowPanel->setCaption(QString());
  ui->ShowPanel->setColor(Qt::black);
  MediaPlayer1->SetEnabled(true);
  MediaPlayer1->Open();
  MediaPlayer1->SetDisplay(ui->ShowPanel);
  ApplyPreviewRect();
}

void TVideoPage::ApplyPreviewRect() {
  motion::ComputePreviewRect(PreviewRect, PW, PH, WorkingCopy.Hsize, WorkingCopy.Vsize, WorkingCopy.Pos);
  MediaPlayer1->SetDisplayRect(
      QRect(PreviewRect.Left, PreviewRect.Top, PreviewRect.Width, PreviewRect.Height));
}

void TVideoPage::ResetVideoPreview() {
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

void TVideoPage::BtnChooseVidClick() {
  OpenDialog.Filter =
      QStringLiteral("Avi Video *.avi|*.avi|All videos|*.avi;*.mp4;*.m4v;*.mkv;*.webm;*.mov|All files|*.*");
  OpenDialog.InitialDir = TStartFolder::Videos;
  // A video in the preview goes first; a cancelled dialog leaves it removed.
  if (MediaPlayer1->Enabled()) ResetVideoPreview();
  if (!OpenDialog.Execute()) return;
  const std::string name = OpenDialog.FileName.toStdString();
  MediaPlayer1->SetFileName(name);
  WorkingCopy.FileName = name;
  OpenVideoPreview();
  MediaPlayer1->Play();
}

void TVideoPage::MediaPlayer1Notify() {
  // Each Play asks for the next notification and rewinds at the end, so the video repeats for as
  // long as it stays in the preview. A reset's own notification finds the player disabled.
  // A failed playback is not replayed: the player tries it again itself, now and then.
  if (MediaPlayer1->Enabled() && MediaPlayer1->NotifyValue() != TMPNotifyValues::nvFailure)
    MediaPlayer1->Play();
}

void TVideoPage::SetVideoSize(std::int32_t hsize, std::int32_t vsize) {
  WorkingCopy.Hsize = hsize;
  WorkingCopy.Vsize = vsize;
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
  // Positions set from code raise no click events.
  ui->UpDownHsize->setPosition(WorkingCopy.Hsize);
  ui->UpDownVsize->setPosition(WorkingCopy.Vsize);
  ApplyPreviewRect();
}

void TVideoPage::Btn160Click() { SetVideoSize(160, 120); }
void TVideoPage::Btn240Click() { SetVideoSize(240, 180); }
void TVideoPage::Btn320Click() { SetVideoSize(320, 240); }
// "300*400" gives a video 400 wide and 300 high, the reverse of its caption.
void TVideoPage::Btn300Click() { SetVideoSize(400, 300); }
void TVideoPage::Btn640Click() { SetVideoSize(640, 480); }

void TVideoPage::UpDownVsizeClick() {
  WorkingCopy.Vsize = ui->UpDownVsize->position();
  ui->VertSizeNum->setText(QString::number(WorkingCopy.Vsize));
  ApplyPreviewRect();
}

void TVideoPage::UpDownHsizeClick() {
  WorkingCopy.Hsize = ui->UpDownHsize->position();
  ui->HorSizeNum->setText(QString::number(WorkingCopy.Hsize));
  ApplyPreviewRect();
}

void TVideoPage::SetVideoPos(std::int32_t pos) {
  WorkingCopy.Pos = pos;
  ApplyPreviewRect();
}

void TVideoPage::BtnTopLeftClick() { SetVideoPos(1); }
void TVideoPage::BtnBotLeftClick() { SetVideoPos(2); }
void TVideoPage::BtnCenterClick() { SetVideoPos(3); }
void TVideoPage::BtnTopRightClick() { SetVideoPos(4); }
void TVideoPage::BtnBotRightClick() { SetVideoPos(5); }

}  // namespace brisolet

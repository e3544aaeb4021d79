// The Image page: the picture, its size, and whether the saver shows the video or the image.
#include "designer/ImagePage.h"

#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <exception>

#include "platform/controls/ControlEvents.h"
#include "platform/controls/FileDialogs.h"
#include "platform/controls/Image.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Picture.h"
#include "platform/framework/Form.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

TImagePage::TImagePage(TDesignerContext& context, TOpenDialog& chooser)
    : TDesignerPage(context), OpenDialog(chooser) {
  ConnectClick(ui->BtnChooseImage, [this] { BtnChooseImageClick(); });
  OnRadioClick(ui->RbtVideo, this, [this] { RbtVideoClick(); });
  OnRadioClick(ui->RbtImage, this, [this] { RbtVideoClick(); });
  OnScrollChange(ui->ScrImageWidth, this, [this] { ScrImageWidthChange(); });
  OnScrollChange(ui->ScrImageHeight, this, [this] { ScrImageHeightChange(); });
  ConnectClick(ui->BtnSizeReset, [this] { BtnSizeResetClick(); });
}

void TImagePage::FillControls() {
  // Selecting a type button runs RbtVideoClick, which sets VideoImage to the value it has.
  if (WorkingCopy.VideoImage)
    ui->RbtVideo->setChecked(true);
  else
    ui->RbtImage->setChecked(true);
}

void TImagePage::FillImagePreview() {
  TImage* image = ui->Image;
  image->LoadFromFile(WorkingCopy.ImageFile);  // the stored bytes, unconverted
  image->setStretch(false);
  image->setAutoSize(true);
  const int w = image->width();
  const int h = image->height();
  ui->ImagePanel->setCaption(QString());
  SetBarsToNaturalSize(w, h);
  // Shown at the stored size, centred, while the bars stand at the natural size.
  image->setStretch(true);
  image->resize(WorkingCopy.ImageWidth, WorkingCopy.ImageHeight);
  image->move(ui->ImagePanel->width() / 2 - WorkingCopy.ImageWidth / 2,
              ui->ImagePanel->height() / 2 - WorkingCopy.ImageHeight / 2);
  ui->ImagePanel->setCaption(QString());
}

std::string TImagePage::FillDesignImagePreview() {
  try {
    FillImagePreview();
    return {};
  } catch (const std::exception& error) {
    // The picture that failed, or one shown before, must not stand for the design's.
    ShowNoImage();
    return error.what();
  }
}

void TImagePage::SetBarsToNaturalSize(int w, int h) {
  ui->ScrImageWidth->setMaximum(3 * w);
  ui->ScrImageWidth->setValue(w);
  ui->ScrImageHeight->setMaximum(3 * h);
  ui->ScrImageHeight->setValue(h);
  ui->ScrImageWidth->setEnabled(WorkingCopy.Fit == 0);  // any other Fit takes the size from the screen
  ui->ScrImageHeight->setEnabled(WorkingCopy.Fit == 0);
}

void TImagePage::ShowNoImage() {
  ui->Image->setPicture(QPixmap());
  ui->ImagePanel->setCaption(QStringLiteral("No Image Selected....."));
  for (QScrollBar* bar : {ui->ScrImageWidth, ui->ScrImageHeight}) {
    bar->setEnabled(false);
    bar->setRange(0, 100);
    bar->setValue(0);
  }
}

void TImagePage::BtnChooseImageClick() {
  // The bitmap first, as the page always offered it, then every kind of picture that loads, then any
  // file.
  QStringList patterns;
  for (const std::string& extension : PictureExtensions())
    patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  OpenDialog.Filter = QStringLiteral("Bmp Image *.bmp|*.bmp|Pictures|") + patterns.join(u';') +
                      QStringLiteral("|All files|*.*");
  OpenDialog.InitialDir = TStartFolder::Pictures;
  if (!OpenDialog.Execute()) return;
  // The name is taken before the picture loads: a picture that fails keeps the new name (OK stores
  // it) and leaves the control, the sizes and the bars as they were.
  WorkingCopy.ImageFile = OpenDialog.FileName.toStdString();
  TImage* image = ui->Image;
  image->LoadFromFile(OpenDialog.FileName);
  image->setAutoSize(true);
  const int w = image->width();
  const int h = image->height();
  WorkingCopy.ImageWidth = w;
  WorkingCopy.ImageHeight = h;
  image->move(ui->ImagePanel->width() / 2 - w / 2, ui->ImagePanel->height() / 2 - h / 2);
  image->setStretch(true);
  image->setAutoSize(false);
  ui->ImagePanel->setCaption(QString());
  // The guard is down: each change of a bar runs its handler, which sizes and centres the picture
  // once more. A maximum below the bar's old position moves it there first; the position set next
  // brings the natural size back.
  SetBarsToNaturalSize(w, h);
}

void TImagePage::RbtVideoClick() {
  if (ui->RbtImage->isChecked()) WorkingCopy.VideoImage = false;
  if (ui->RbtVideo->isChecked()) WorkingCopy.VideoImage = true;
}

void TImagePage::ScrImageWidthChange() {
  if (LoadingGuard) return;
  WorkingCopy.ImageWidth = ui->ScrImageWidth->value();
  TImage* image = ui->Image;
  image->resize(WorkingCopy.ImageWidth, image->height());
  image->move(ui->ImagePanel->width() / 2 - WorkingCopy.ImageWidth / 2, image->y());
}

void TImagePage::ScrImageHeightChange() {
  if (LoadingGuard) return;
  WorkingCopy.ImageHeight = ui->ScrImageHeight->value();
  TImage* image = ui->Image;
  image->resize(image->width(), WorkingCopy.ImageHeight);
  image->move(image->x(), ui->ImagePanel->height() / 2 - WorkingCopy.ImageHeight / 2);
}

void TImagePage::BtnSizeResetClick() {
  TImage* image = ui->Image;
  image->setAutoSize(true);
  WorkingCopy.ImageWidth = image->width();
  WorkingCopy.ImageHeight = image->height();
  // Each change of position runs the bar's handler; neither the picture nor the ranges change.
  ui->ScrImageHeight->setValue(WorkingCopy.ImageHeight);
  ui->ScrImageWidth->setValue(WorkingCopy.ImageWidth);
  image->setAutoSize(false);
  image->move(ui->ImagePanel->width() / 2 - WorkingCopy.ImageWidth / 2,
              ui->ImagePanel->height() / 2 - WorkingCopy.ImageHeight / 2);
}

}  // namespace brisolet

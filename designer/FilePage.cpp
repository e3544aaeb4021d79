// The File page: the summary, and the saving and loading of design files.
#include "designer/FilePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "design/DesignFile.h"
#include "designer/AllertForm.h"
#include "designer/EffectsPage.h"
#include "designer/ImagePage.h"
#include "designer/MoveImage.h"
#include "designer/VideoPage.h"
#include "motion/Placement.h"
#include "platform/controls/FileDialogs.h"
#include "platform/controls/Guard.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/Panel.h"
#include "platform/framework/Form.h"
#include "platform/media/MediaPlayer.h"
#include "ui_ConfigForm.h"

namespace brisolet {

using namespace platform;

namespace {

// The hidden combo box's item list is the line buffer of both buttons. Each item keeps the line's
// bytes beside its text, so a line that is no UTF-8 (a file name in another code page) goes back
// to a file exactly as it came.
void FillLineBuffer(QComboBox* buffer, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    buffer->addItem(QString::fromStdString(line), QByteArray::fromStdString(line));
}

std::vector<std::string> LineBuffer(const QComboBox* buffer) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(buffer->count()));
  for (int i = 0; i < buffer->count(); ++i) lines.push_back(buffer->itemData(i).toByteArray().toStdString());
  return lines;
}

QString Decimal(std::int32_t value) { return QString::number(value); }

}  // namespace

TFilePage::TFilePage(TDesignerContext& context, TOpenDialog& chooser, TSaveDialog& saver,
                     TLoadTargets targets)
    : TDesignerPage(context),
      OpenDialog(chooser),
      SaveDialog(saver),
      MediaPlayer1(&targets.MediaPlayer1),
      VideoPage(targets.VideoPage),
      EffectsPage(targets.EffectsPage),
      ImagePage(targets.ImagePage),
      FillControls(std::move(targets.FillControls)) {
  // The summary follows every page change.
  connect(ui->InfoPage, &QTabWidget::currentChanged, this,
          [this](int) { Guard([this] { InfoPageEnter(); }); });
  ConnectClick(ui->BtnSave, [this] { BtnSaveClick(); });
  ConnectClick(ui->BtnLoad, [this] { BtnLoadClick(); });
}

void TFilePage::InfoPageEnter() {
  const design::SaverSettings& s = WorkingCopy;
  ui->GroupBoxVideo->hide();
  ui->GroupBoxImage->hide();
  ui->FlootingEffectBox->hide();
  ui->CircleEffectBox->hide();

  if (s.VideoImage) {
    ui->GroupBoxVideo->show();
    // A long name is clipped at the Width column, keeping the file's own name; the tooltip has it all.
    ui->LabelVideoFile->SetPathText(QString::fromStdString(s.FileName),
                                    ui->Label27->x() - ui->LabelVideoFile->x());
    ui->LabelVideoWidth->setText(Decimal(s.Hsize));
    ui->LabelVideoHeight->setText(Decimal(s.Vsize));
    // A Pos that names no anchor leaves the text shown before.
    if (const auto name = motion::PosFileLabel(s.Pos))
      ui->LabelVideoPos->setText(QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())));
  } else {
    ui->GroupBoxImage->show();
    ui->LabelImageFileName->SetPathText(QString::fromStdString(s.ImageFile),
                                        ui->Label32->x() - ui->LabelImageFileName->x());
    ui->LabelImageWidth->setText(Decimal(s.ImageWidth));
    ui->LabelImageHeight->setText(Decimal(s.ImageHeight));
  }

  if (s.Effect == motion::EffectFlooting) {
    ui->FlootingEffectBox->show();
    ui->LabelStepX->setText(Decimal(s.HstepF));
    ui->LabelStepY->setText(Decimal(s.VstepF));
    ui->LabelFlootSpeed->setText(Decimal(s.EffectSpeed));
  }

  if (s.Effect == motion::EffectCircle) {
    ui->CenterChk->setChecked(false);
    ui->ElipseChk->setChecked(false);
    ui->LabelDiaMeterY->setText(QString());
    ui->LabelCircleNr->setText(QString());
    ui->CircleEffectBox->show();
    if (s.CircleCenterEnabled) {
      ui->CenterChk->setChecked(true);
      ui->LabelCircleNr->setText(Decimal(s.CircleCenterNo));
    }
    if (s.ElipseEnabled) {
      ui->ElipseChk->setChecked(true);
      ui->LabelDiaMeterY->setText(Decimal(s.DiaMeter1));
    }
    ui->LabelDiaMeterX->setText(Decimal(s.DiaMeter));
    ui->LabelCircleSpd->setText(Decimal(s.EffectSpeed));
  }
}

void TFilePage::BtnSaveClick() {
  QComboBox* buffer = ui->FileComboBox;
  buffer->clear();
  buffer->setCurrentIndex(-1);
  FillLineBuffer(buffer, design::BuildDesignLines(WorkingCopy));
  // The pattern ".bri" (not "*.bri") lists no design files: the user types or picks a name.
  SaveDialog.Filter = QStringLiteral("Brisolet Scr File .bri|.bri|All files|*.*");
  // A name typed without an extension becomes a design file's; a file there is replaced only once
  // the user said so.
  SaveDialog.DefaultExt = QStringLiteral("bri");
  SaveDialog.InitialDir = TStartFolder::Documents;
  if (!SaveDialog.Execute()) return;
  design::SaveLinesToFile(LineBuffer(buffer), SaveDialog.FileName.toStdString());
}

void TFilePage::BtnLoadClick() {
  // The filter stays in the shared dialog until the video or image chooser sets its own.
  OpenDialog.Filter = QStringLiteral("Brisolet Scr File .bri|*.bri|All Files *.*|*.*");
  OpenDialog.InitialDir = TStartFolder::Documents;
  QComboBox* buffer = ui->FileComboBox;
  buffer->clear();
  if (!OpenDialog.Execute()) return;
  LoadDesignFile(OpenDialog.FileName);
}

void TFilePage::LoadDesignFile(const QString& name) {
  QComboBox* buffer = ui->FileComboBox;
  buffer->clear();
  if (name.isEmpty()) return;
  FillLineBuffer(buffer, design::LoadLinesFromFile(name.toStdString()));
  const std::vector<std::string> lines = LineBuffer(buffer);

  if (!design::DesignHeaderMatches(lines)) {
    if (AllertForm) AllertForm->ShowModal();
    return;
  }

  // A damaged file is refused whole: the lines are read into a copy first, so an integer line that
  // does not convert leaves the design held before, its video preview and every page as they were.
  design::SaverSettings loaded = WorkingCopy;
  design::ReadDesignLines(lines, loaded);

  if (MediaPlayer1->Enabled()) VideoPage.ResetVideoPreview();
  WorkingCopy = loaded;
  MediaPlayer1->SetFileName(WorkingCopy.FileName);

  InfoPageEnter();

  // The refill, in the order of the dialog's opening fill. Scroll bars clamp what they show; the
  // working copy keeps the values read. A picture that cannot be loaded on this machine does not
  // stop the refill: the design itself is sound, so it is loaded, and OK stores it.
  std::string pictureError;
  {
    RaisedGuard raised(LoadingGuard);
    FillControls();
    if (!WorkingCopy.ImageFile.empty()) pictureError = ImagePage.FillDesignImagePreview();
  }
  if (!pictureError.empty()) ReportErrorMessage(pictureError.c_str());

  // The Effects page stops its preview. "No Effect" is selected only to show that; it is not the
  // user's choice, so its click handler does not run and Effect keeps the value read.
  ui->QuorvelVlogo->hide();
  {
    const QSignalBlocker quiet(ui->BtnNoEffect);
    ui->BtnNoEffect->setChecked(true);
  }
  EffectsPage.StopEffectPreview();

  // Taken into the preview without playing it.
  if (!MediaPlayer1->FileName().empty()) VideoPage.OpenVideoPreview();
}

}  // namespace brisolet

#include "saver/SaverForm.h"

#include <QPalette>

#include "design/SettingsStore.h"
#include "platform/Application.h"

namespace brisolet {

using namespace platform;

TSaverForm* SaverForm = nullptr;
design::SaverCopy SaverData;

TSaverForm::TSaverForm(TApplication* owner)
    : TScrForm(owner), VideoTimer(new TScrTimer(this)), ImageTimer(new TScrTimer(this)) {
  setWindowTitle(QStringLiteral("SaverForm"));
  resize(296, 200);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  VideoTimer->SetEnabled(false);
  VideoTimer->SetOnTimer([this] { VideoTimerTimer(); });
  ImageTimer->SetEnabled(false);
  ImageTimer->SetOnTimer([this] { ImageTimerTimer(); });
  OnShow = [this] { FormShow(); };

  Purpose = smSaver;
  design::SettingsStore(owner->RegistryBackend())
      .ReadSaver(
          SaverData, [this](std::int32_t ms) { VideoTimer->SetInterval(ms); },
          [this](std::int32_t ms) { ImageTimer->SetInterval(ms); });
}

void TSaverForm::FormShow() {}
void TSaverForm::VideoTimerTimer() {}
void TSaverForm::ImageTimerTimer() {}

}  // namespace brisolet

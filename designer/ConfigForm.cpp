#include "designer/ConfigForm.h"

#include <QPushButton>

#include "design/SettingsStore.h"
#include "platform/Application.h"
#include "platform/ScrControl.h"
#include "platform/ScrMonitor.h"

namespace brisolet {

using namespace platform;

TConfigForm* ConfigForm = nullptr;
design::SaverSettings WorkingCopy;

TConfigForm::TConfigForm(TApplication* owner)
    : TScrDialog(owner),
      ScrControl(new TScrControl(this, owner)),
      ScrSettings(owner->RegistryBackend()),
      InfoScrMonitor(new TScrMonitor(this)),
      BtnOk(new QPushButton(QStringLiteral("&OK"), this)),
      BtnCancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
  setWindowTitle(QStringLiteral("ConfigForm"));
  setFixedSize(373, 440);
  InfoScrMonitor->setObjectName(QStringLiteral("InfoScrMonitor"));
  InfoScrMonitor->setGeometry(88, 52, 184, 170);
  InfoScrMonitor->setUse(TScrMonitor::smuPreview);
  SetPreviewArea(InfoScrMonitor->ScreenArea());
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setGeometry(210, 396, 75, 23);
  BtnOk->setDefault(true);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setGeometry(294, 396, 75, 23);
  BindButton(BtnOk, mrOk, [this] { BtnOkClick(); });
  BindButton(BtnCancel, mrCancel);

  Purpose = smConfig;
  design::SettingsStore(owner->RegistryBackend()).ReadDesigner(WorkingCopy, [](const std::string&) {});
  ScrSettings.Load();
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::BtnOkClick() {
  ScrSettings.Save();
  design::SettingsStore(Owner()->RegistryBackend()).Write(WorkingCopy, WorkingCopy.FileName);
}

}  // namespace brisolet

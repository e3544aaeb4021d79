/*
 * Ties the controls of a settings panel to a TScrSettings in both directions. Link looks the
 * controls up by object name, fills them through Fill and connects their signals; from then on
 * each handler writes its value into the settings object and raises `changed`. Nothing is saved
 * here, so storing the options is left to the owner of the settings. A control that isn't found is
 * skipped, and `filling_` keeps the handlers quiet while Fill sets the controls.
 */
#include "platform/framework/ScrGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

#include "platform/controls/UpDown.h"
#include "platform/framework/ScrMonitor.h"

namespace brisolet::platform {

namespace {
// Indexed by PasswordDelayIndex: 0 seconds, 1 minutes.
constexpr std::int32_t kSecondsPerUnit[2] = {1, 60};

// The hot corners and the password wait are kept with the options and shown, but nothing of the
// program acts on them: the system's own screen saver settings do that. Their hints say so.
#ifdef Q_OS_WIN
const char* const kCornersHint = "Hot corners|Kept only: Windows starts no screen saver from a corner";
const char* const kWaitHint = "Password wait|Kept only: Windows asks for the password on resume itself";
#else
const char* const kCornersHint =
    "Hot corners|Kept only: on Linux the host or the desktop starts the saver from a corner";
const char* const kWaitHint = "Password wait|Kept only: on Linux the host or the desktop locks the screen";
#endif
constexpr const char* kCornersControls[] = {"GenTxtCornersOk", "GenTxtCornersBad", "GenTxtCornersNT",
                                            "GenCornersMonitor"};
constexpr const char* kWaitControls[] = {"GenTxtWait", "GenEdtWait", "GenUpdWait", "GenCmbWait",
                                         "GenTxtWaitTwo"};
}  // namespace

TScrGeneral::TScrGeneral(QWidget* parent) : QWidget(parent) {}

// Keeps a pointer to `settings`, which must therefore outlive its use by this panel. A second call
// points the panel at other settings and refills it; the handlers read `settings_` when they run,
// so they follow without being connected again.
void TScrGeneral::Link(TScrSettings& settings) {
  settings_ = &settings;
  sensitivity_ = findChild<QComboBox*>(QStringLiteral("GenCmbSensitivity"));
  wait_ = findChild<QLineEdit*>(QStringLiteral("GenEdtWait"));
  waitUpDown_ = findChild<TUpDown*>(QStringLiteral("GenUpdWait"));
  waitUnit_ = findChild<QComboBox*>(QStringLiteral("GenCmbWait"));
  corners_ = findChild<TScrMonitor*>(QStringLiteral("GenCornersMonitor"));
  mute_ = findChild<QCheckBox*>(QStringLiteral("GenChkMute"));
  active_ = findChild<QCheckBox*>(QStringLiteral("GenChkActive"));
  for (const char* name : kCornersControls)
    if (auto* control = findChild<QWidget*>(QLatin1String(name)))
      control->setProperty("hint", QLatin1String(kCornersHint));
  for (const char* name : kWaitControls)
    if (auto* control = findChild<QWidget*>(QLatin1String(name)))
      control->setProperty("hint", QLatin1String(kWaitHint));
  Fill();
  // Connecting twice would run each handler twice per change.
  if (wired_) return;
  wired_ = true;
  if (sensitivity_)
    connect(sensitivity_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (filling_ || !settings_) return;
      // A combo box reports index -1 when nothing is selected, which must not be cast to a
      // threshold.
      if (index < mtHigh || index > mtIgnore) return;
      settings_->MouseThreshold = static_cast<TMouseThreshold>(index);
      Changed();
    });
  if (wait_) {
    wait_->setValidator(new QIntValidator(0, 9999, wait_));
    // textEdited is raised by the user's typing but not by setText, so Fill does not trigger it.
    connect(wait_, &QLineEdit::textEdited, this, [this] { WaitEdited(); });
  }
  if (waitUpDown_) connect(waitUpDown_, &TUpDown::clicked, this, [this] { WaitEdited(); });
  if (waitUnit_)
    connect(waitUnit_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (filling_ || !settings_ || index < 0 || index > 1) return;
      settings_->PasswordDelayIndex = index;
      // The number shown stays and the delay is worked out anew: 5 shown as minutes is 300
      // seconds, and after a switch to seconds it is 5.
      WaitEdited();
    });
  if (corners_)
    connect(corners_, &TScrMonitor::cornersChanged, this, [this] {
      if (filling_ || !settings_) return;
      settings_->Corners = corners_->corners().toStdString();
      Changed();
    });
  if (mute_)
    connect(mute_, &QCheckBox::toggled, this, [this](bool on) {
      if (filling_ || !settings_) return;
      settings_->Mute = on;
      Changed();
    });
  if (active_)
    connect(active_, &QCheckBox::toggled, this, [this](bool on) {
      if (filling_ || !settings_) return;
      settings_->DisableActiveConfig = on;
      Changed();
    });
}

void TScrGeneral::Fill() {
  if (!settings_) return;
  // setCurrentIndex and setChecked raise the same signals as a user's choice; without this flag,
  // half-filled controls would be copied back into the settings.
  filling_ = true;
  const TScrSettings& s = *settings_;
  if (sensitivity_) sensitivity_->setCurrentIndex(s.MouseThreshold);
  const std::int32_t unit = s.PasswordDelayIndex == 0 ? 0 : 1;
  // Whole units only: 90 seconds in minutes shows as 1, while the stored 90 stays until the user
  // edits the wait or its unit.
  const std::int32_t shown = s.PasswordDelay / kSecondsPerUnit[unit];
  if (waitUnit_) waitUnit_->setCurrentIndex(unit);
  if (waitUpDown_) waitUpDown_->setPosition(shown);
  if (wait_) wait_->setText(QString::number(shown));
  if (corners_) {
    corners_->setUse(TScrMonitor::smuCorners);
    corners_->setCorners(QString::fromStdString(s.Corners));
  }
  // Of the three corner texts, the one that invites to click the corners: they are kept on every
  // system, whatever acts on them.
  if (auto* ok = findChild<QWidget*>(QStringLiteral("GenTxtCornersOk"))) ok->show();
  if (auto* bad = findChild<QWidget*>(QStringLiteral("GenTxtCornersBad"))) bad->hide();
  if (auto* nt = findChild<QWidget*>(QStringLiteral("GenTxtCornersNT"))) nt->hide();
  if (mute_) {
    mute_->setChecked(s.Mute);
    // The allow flags are only read here, so they have to be set before Link to have an effect.
    mute_->setVisible(allowMute_);
    mute_->setEnabled(allowMute_);
  }
  if (active_) {
    active_->setChecked(s.DisableActiveConfig);
    active_->setVisible(allowActiveConfig_);
    active_->setEnabled(allowActiveConfig_);
  }
  filling_ = false;
}

void TScrGeneral::WaitEdited() {
  if (filling_ || !settings_ || !wait_) return;
  bool ok = false;
  const int shown = wait_->text().toInt(&ok);
  // Empty text is no number; the last delay stays while the user retypes.
  if (!ok) return;
  if (waitUpDown_) waitUpDown_->setPosition(shown);
  const std::int32_t unit = settings_->PasswordDelayIndex == 0 ? 0 : 1;
  // The validator's limit of 9999 gives at most 599940 seconds, well within 32 bits.
  settings_->PasswordDelay = shown * kSecondsPerUnit[unit];
  Changed();
}

void TScrGeneral::Changed() { emit changed(); }

}  // namespace brisolet::platform

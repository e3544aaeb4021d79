#pragma once
// TScrGeneral: the framework's General page panel. It finds its child controls by their names
// (GenCmbSensitivity, GenEdtWait, GenUpdWait, GenCmbWait, GenCornersMonitor, GenTxtCorners*,
// GenChkMute, GenChkActive), fills them from a TScrSettings and copies every change the user makes
// into it, then raises `changed` (the form's OnChange).

#include <QWidget>

#include "platform/framework/ScrSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace brisolet::platform {

class TScrMonitor;
class TUpDown;

class TScrGeneral : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool allowMute READ allowMute WRITE setAllowMute)
  Q_PROPERTY(bool allowActiveConfig READ allowActiveConfig WRITE setAllowActiveConfig)

 public:
  explicit TScrGeneral(QWidget* parent = nullptr);

  // Whether the controller lets the user choose these; the boxes are shown only then.
  bool allowMute() const { return allowMute_; }
  void setAllowMute(bool on) { allowMute_ = on; }
  bool allowActiveConfig() const { return allowActiveConfig_; }
  void setAllowActiveConfig(bool on) { allowActiveConfig_ = on; }

  // Shows the settings in the child controls and wires them; later changes go into `settings`.
  void Link(TScrSettings& settings);
  TScrSettings* Settings() const { return settings_; }

 signals:
  void changed();

 private:
  void Fill();
  void WaitEdited();
  void Changed();

  TScrSettings* settings_ = nullptr;
  bool filling_ = false;
  bool wired_ = false;
  bool allowMute_ = false;
  bool allowActiveConfig_ = false;
  QComboBox* sensitivity_ = nullptr;
  QLineEdit* wait_ = nullptr;
  TUpDown* waitUpDown_ = nullptr;
  QComboBox* waitUnit_ = nullptr;
  TScrMonitor* corners_ = nullptr;
  QCheckBox* mute_ = nullptr;
  QCheckBox* active_ = nullptr;
};

}  // namespace brisolet::platform

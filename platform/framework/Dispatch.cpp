/*
 * Picks the form to show for a command line action, working on plain tables of forms and modes.
 * FileForms first builds the table from mode to form index. LookUpOrder or DialogPreviewOrder then
 * gives the modes to try, and LookUp returns the index filed under the first filled one, or -1
 * when none is.
 */
#include "platform/framework/Dispatch.h"

namespace brisolet::platform {

bool SlotAccepts(TScrMode slot, FormKind kind) {
  // These comparisons depend on the numeric order of TScrMode, so reordering its values changes
  // which forms a slot takes.
  if (slot <= smSPMain) return kind == FormKind::ScrForm;
  if (slot == smSettings || slot >= smNone) return false;
  return kind == FormKind::ScrDialog;
}

Filing FileForms(std::span<const FormTraits> forms) {
  Filing filing;
  filing.fill(-1);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const FormTraits& form = forms[i];
    if (form.kind == FormKind::Plain) continue;
    // The range test comes first because `purpose` becomes an index into `filing` below.
    if (form.purpose >= kScrModeCount || !SlotAccepts(form.purpose, form.kind)) continue;
    filing[form.purpose] = static_cast<int>(i);
  }
  return filing;
}

std::vector<TScrMode> LookUpOrder(CommandAction action) {
  switch (action) {
    case CommandAction::Saver:
    case CommandAction::HostWindow:
    case CommandAction::HostRoot:
      return {smSFull, smSaver};
    case CommandAction::Preview:
      return {smSPMain, smSPreview, smSaver};
    case CommandAction::Config:
      return {smCRegular, smConfig};
    case CommandAction::PasswordChange:
      return {smPasswordChange};
    case CommandAction::Help:
    case CommandAction::Version:
    case CommandAction::UsageError:
      break;
  }
  return {};
}

std::vector<TScrMode> DialogPreviewOrder() { return {smSPConfig, smSPreview, smSaver}; }

int LookUp(const Filing& filing, std::span<const TScrMode> order) {
  for (const TScrMode mode : order) {
    if (mode < kScrModeCount && filing[mode] >= 0) return filing[mode];
  }
  return -1;
}

}  // namespace brisolet::platform

#pragma once
// The controller's filing and look-up rules, free of windows so that they are tested as tables.
// Filing: every framework form goes into the slot of its Purpose, a later form replacing an earlier
// one. Slots 0..4 (the saver and preview modes) take only TScrForm descendants, 5..8, 10 and 11 (the
// dialogs) only TScrDialog descendants, 9 and 12 nothing. A form of the wrong kind is not filed: its
// slot stays as it was (empty, unless an earlier form of the right kind is in it). Forms that are
// no framework forms (a plain TForm) are never filed.

#include <array>
#include <span>
#include <vector>

#include "platform/framework/CommandLine.h"
#include "platform/framework/ScrMode.h"

namespace brisolet::platform {

enum class FormKind { Plain, ScrForm, ScrDialog };

struct FormTraits {
  FormKind kind = FormKind::Plain;
  TScrMode purpose = smNone;  // ignored for plain forms
};

// Per mode, the index of the filed form in the list given to FileForms, or -1.
using Filing = std::array<int, kScrModeCount>;

bool SlotAccepts(TScrMode slot, FormKind kind);
Filing FileForms(std::span<const FormTraits> forms);

// The modes looked for, in order, to present `action`; empty when nothing of ours is presented.
std::vector<TScrMode> LookUpOrder(CommandAction action);
// The modes looked for to run a preview inside the configuration dialog's monitor picture.
std::vector<TScrMode> DialogPreviewOrder();

// The first filed form of `order`, or -1.
int LookUp(const Filing& filing, std::span<const TScrMode> order);

}  // namespace brisolet::platform

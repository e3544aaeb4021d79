#pragma once
// The registry form of a design: one key of the current user with one value per field of
// SaverSettings. The designer reads it into its working copy and writes it back on OK; the saver
// reads its own copy. Each operation opens the key, works through the values in its own fixed order
// and closes the key again; the orders differ and are kept as they are, because a read that fails
// stops at the failing value and leaves the values before it in the copy.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "design/SaverSettings.h"
#include "platform/registry/Registry.h"

namespace brisolet::design {

inline constexpr std::string_view kSettingsKey = "Software\\Quorvel\\Avi";

class SettingsStore {
 public:
  // Receives a value the moment it is read, for the parts of a form that are not in the copy: the
  // designer player's file name, or the interval of one of the saver's timers.
  using TextSink = std::function<void(const std::string&)>;
  using IntervalSink = std::function<void(std::int32_t)>;

  explicit SettingsStore(registry::Backend& backend) : backend_(backend) {}

  // Reads the designer's working copy. `setPlayerFileName` gets FileName right after it is read, so
  // the player's name and FileName are set together. A key that cannot be opened reads nothing and
  // raises nothing: the copy keeps what it held (the designer defaults). A missing or mistyped value
  // raises registry::RegistryError; the values read before it are already in `settings`. So does a
  // file name longer than the system takes. The added values (kAddedValues) are read after the
  // seventeen: one missing is its default, silently; one out of its range raises
  // registry::RegistryError("Invalid value for '<name>'").
  void ReadDesigner(SaverSettings& settings, const TextSink& setPlayerFileName) const;

  // A value the designer could not read, with the message its read raised.
  struct UnreadValue {
    std::string name;
    std::string message;
  };

  // The designer's read for a store that may be damaged: every value is read, in the same order as
  // ReadDesigner; one that does not read (missing, mistyped, too large, a file name longer than the
  // system takes) gets its designer default and is named in the result, in the order read, so
  // that the designer opens on what can be read and the user mends the rest. Nothing is written.
  // A key that cannot be opened reads nothing and names nothing; a settings file that does not
  // parse raises as ReadDesigner does.
  std::vector<UnreadValue> ReadDesignerReadable(SaverSettings& settings,
                                                const TextSink& setPlayerFileName) const;

  // Reads the saver's copy. EffectSpeed is read twice: the first read goes to
  // `setVideoTimerInterval`, the second to `setImageTimerInterval`. Before the first OK there is no
  // key at all: the copy then takes the design OK would store on a first run, the designer's
  // defaults (a video saver with no video: a black screen), and both sinks get its EffectSpeed. A
  // key that is there but cannot be opened reads nothing, and neither sink is called. A missing or
  // mistyped value raises registry::RegistryError; the values read before it are in `copy`. The
  // added values come last, read as ReadDesigner reads them.
  void ReadSaver(SaverCopy& copy, const IntervalSink& setVideoTimerInterval,
                 const IntervalSink& setImageTimerInterval) const;

  // True when the design's key is in the store, also when it cannot be opened with full access.
  bool KeyExists() const;

  // Writes the designer's working copy, creating the key when it is missing, as one change of the
  // store (registry::Backend::update): on the settings file all its values land together or none
  // does. The seventeen are always written; an added value only when it is not at its default or
  // the key holds it already, which the write first asks the store, so that a design using none of
  // them leaves the seventeen values alone in the key. The video name written is `playerFileName`
  // (the designer player's file name, which equals settings.FileName). A value that cannot be
  // written raises registry::RegistryError naming it (the first value not written); on a store that
  // writes value by value (the Windows registry) the values before it stay written. A file name
  // holding a line break or a NUL byte, or longer than the system takes, raises
  // registry::RegistryError before anything is written.
  void Write(const SaverSettings& settings, std::string_view playerFileName) const;

 private:
  registry::Backend& backend_;
};

}  // namespace brisolet::design

#pragma once
// The store as a saver sees it when it is told to show a saved design instead of the stored one
// (brisolet --root --design FILE.bri): the program's key holds the design read from the file, in
// memory only, so that nothing of it is stored; every other key (the framework's own options, such
// as the mouse sensitivity) is the real store's.

#include <memory>
#include <string>

#include "platform/registry/Registry.h"

namespace brisolet::design {

// Reads the design file `fileName` over the designer's defaults, as the File page loads one.
// Raises DesignFileError with the File page's messages: "Cannot open file <name>", a file that is
// no design file ("<name> is not a design file"), and a value that does not convert, naming the
// file and the line ("<name> line 3 (Vsize): 'abc' is not a valid integer value", or "<name> line 3
// (Vsize) is missing: the file ends after line 1" for a file cut short).
std::unique_ptr<registry::Backend> StoreShowingSavedDesign(std::unique_ptr<registry::Backend> real,
                                                           const std::string& fileName);

}  // namespace brisolet::design

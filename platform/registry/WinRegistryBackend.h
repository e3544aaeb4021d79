#pragma once
// The current user's registry on Windows, through the Win32 registry API (compiled on Windows only).
//
// Keys are opened with full access (KEY_ALL_ACCESS) under HKEY_CURRENT_USER. The program's texts are
// UTF-8; the registry's are UTF-16LE, reached through the wide API, so that a file name outside the
// ANSI code page survives a round trip. The data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ values is
// converted both ways, every character including the zeros, and is presented in UTF-8 bytes: a
// query's size, its MoreData verdict and its data all count UTF-8 bytes. So "240" with its zero is
// four bytes here (eight in the registry) and fits the four bytes an integer read offers, as it does
// in the ANSI code page the registry class was designed on; "24000" does not. Data of any other
// type passes through as it is, read into a buffer of the capacity asked for.
//
// A text set without a terminating zero gets one from the registry, which counts a zero that
// follows the data in the caller's buffer (as measured under Wine), so it reads back with one; the
// registry class reads a text up to its first zero either way. A name or key path holding a zero
// byte is refused rather than cut short at it.
//
// A batch (Backend::BeginBatch) holds nothing here: each value is written when it is set, as the
// registry itself stores values one by one, each whole. The registry has transacted keys
// (RegCreateKeyTransacted under a kernel transaction), but an OK writes a few small values in a
// moment, not a file rewritten whole, so they are left out for the simpler code: an OK ended
// halfway leaves the values before the end written and the others as they were.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/registry/Registry.h"

namespace brisolet::registry {

class WinRegistryBackend : public Backend {
 public:
  // Keys live directly under HKEY_CURRENT_USER.
  WinRegistryBackend() = default;
  // Keys live under HKEY_CURRENT_USER\<root> instead, which a test makes and removes, so that it
  // never touches the program's own key.
  explicit WinRegistryBackend(std::string root) : root_(std::move(root)) {}

  // `path` is relative to the root, with or without a leading "\".
  std::unique_ptr<KeyHandle> open(std::string_view path, bool create, Status& status) override;

 private:
  std::string root_;
};

}  // namespace brisolet::registry

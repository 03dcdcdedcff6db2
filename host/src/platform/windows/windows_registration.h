#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tawindo::platform::windows {

// Registers the link scheme for the current user under Software\Classes\{scheme}: the
// URL-protocol association, the icon of `executable` and its open command. Answers whether
// every key was written; the caller ignores a failure.
bool register_link_scheme(const std::wstring& scheme, const std::wstring& executable);

// Reads a value of a key under the current user's Software\Classes (tests, diagnostics).
std::optional<std::wstring> read_class_value(const std::wstring& key, const std::wstring& name);

// The running executable's full path.
std::wstring executable_path();

}  // namespace tawindo::platform::windows

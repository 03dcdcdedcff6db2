#pragma once

#include <string>
#include <string_view>

namespace tawindo::startup {

// The per-user desktop entry that makes the program the handler of the link scheme; its
// Exec line starts `executable` with the link as its one argument.
std::string desktop_entry(std::string_view executable);

// One argument of an Exec line, quoted and escaped so the launcher gives it back unchanged.
std::string exec_argument(std::string_view argument);

}  // namespace tawindo::startup

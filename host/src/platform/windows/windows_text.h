#pragma once

#include <string>
#include <string_view>

// Text conversions and the system's error messages, shared by the Windows back ends.
namespace tawindo::platform::windows {

// UTF-8 ⇄ UTF-16; an invalid sequence comes back as nothing.
std::wstring widen(std::string_view utf8);
bool narrow(std::wstring_view utf16, std::string& utf8);

// The system's message for an error code, followed by " (os error {code})".
std::string os_error_reason(unsigned long code);

}  // namespace tawindo::platform::windows

/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into readable reasons. Each
 * conversion first asks the system for the length it needs, then converts into a string of exactly
 * that size. An invalid sequence makes the first call fail, and its result is then empty.
 */
#include "platform/windows/windows_text.h"

#include <windows.h>

namespace tawindo::platform::windows {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, 0);
  // With MB_ERR_INVALID_CHARS, invalid UTF-8 makes the size zero, so the result is the same empty
  // string as for empty input.
  if (size <= 0) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), size);
  return out;
}

bool narrow(std::wstring_view utf16, std::string& utf8) {
  utf8.clear();
  // Empty input is a success, so a false answer always means the input was invalid UTF-16.
  if (utf16.empty()) return true;
  const int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                          static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  utf8.assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), static_cast<int>(utf16.size()),
                      utf8.data(), size, nullptr, nullptr);
  return true;
}

std::string os_error_reason(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer itself, which is why a pointer to the pointer is passed and
  // LocalFree releases it below.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message;
  if (length > 0 && buffer != nullptr) {
    std::wstring_view text(buffer, length);
    // The system's messages end with a full stop and a line break; the texts here do not.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
      text.remove_suffix(1);
    }
    narrow(text, message);
  }
  if (buffer != nullptr) LocalFree(buffer);
  if (message.empty()) message = "unknown error";
  // For example, a system text "X.\r\n" becomes "X (os error N)". An unknown code still yields
  // "unknown error (os error N)".
  return message + " (os error " + std::to_string(code) + ")";
}

}  // namespace tawindo::platform::windows

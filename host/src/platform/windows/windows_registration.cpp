#include "platform/windows/windows_registration.h"

#include <windows.h>

namespace tawindo::platform::windows {
namespace {

// Writes a REG_SZ value under HKEY_CURRENT_USER\Software\Classes\{key} and creates the key if it
// is missing. An empty name stands for the key's default value.
bool set_value(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  const std::wstring path = L"Software\\Classes\\" + key;
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The length is in bytes and includes the terminating zero. For example, "abc" takes (3+1)×2 = 8
  // bytes.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const LSTATUS status = RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace

bool register_link_scheme(const std::wstring& scheme, const std::wstring& executable) {
  const std::wstring quoted = L"\"" + executable + L"\"";
  bool ok = set_value(scheme, L"", L"URL:" + scheme + L" protocol");
  // set_value is called before `&& ok`, so each later write is still tried after an earlier one
  // failed, and `ok` stays false once any write fails.
  ok = set_value(scheme, L"URL Protocol", L"") && ok;
  ok = set_value(scheme + L"\\DefaultIcon", L"", quoted + L",0") && ok;
  // The quoted path survives spaces in the program's folder, and "%1" gives the program the link
  // it opens.
  ok = set_value(scheme + L"\\shell\\open\\command", L"", quoted + L" \"%1\"") && ok;
  return ok;
}

std::optional<std::wstring> read_class_value(const std::wstring& key, const std::wstring& name) {
  const std::wstring path = L"Software\\Classes\\" + key;
  DWORD type = 0;
  DWORD size = 0;
  const wchar_t* value_name = name.empty() ? nullptr : name.c_str();
  // The first call only measures the value. `size` comes back in bytes, including the terminator.
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), value_name, RRF_RT_REG_SZ, &type, nullptr,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), value_name, RRF_RT_REG_SZ, &type, value.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // Zero means the system could not give the path. The caller then gets an empty string.
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // A length equal to the buffer size means the path was cut short. The buffer doubles and the
    // call is repeated, for example 260 → 520 → 1040 characters.
    path.resize(path.size() * 2);
  }
}

}  // namespace tawindo::platform::windows

/*
 * Writes byte buffers to files and runs the Windows save dialog, both reporting failures as the
 * system's own error text. write_file converts the UTF-8 path to UTF-16, creates or truncates the
 * file and writes in bounded chunks until every byte is out. choose fills a wide buffer with the
 * suggested name, shows the common dialog and converts the chosen path back to UTF-8. Cancelling
 * the dialog is told apart from a failure of the dialog itself.
 */
#include "platform/windows/windows_files.h"

// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <vector>

#include "platform/windows/windows_text.h"

namespace tawindo::platform::windows {

std::optional<std::string> WindowsFileWriter::write_file(const std::string& path,
                                                         const commands::Bytes& bytes) {
  const std::wstring wide = widen(path);
  // widen answers empty both for an empty path and for invalid UTF-8, so either case is reported
  // as an invalid name.
  if (wide.empty()) return os_error_reason(ERROR_INVALID_NAME);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return os_error_reason(GetLastError());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t left = bytes.size() - written;
    // WriteFile takes a DWORD length, so each call is capped at 1 GiB. For example, 3 GiB are
    // written in three calls of 1 GiB each.
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      return os_error_reason(error);
    }
    // A call may write less than asked. Adding `done` lets the loop send the rest from where it
    // stopped.
    written += done;
  }
  // A failed close is still reported, because data that was buffered may not have reached the
  // file.
  if (!CloseHandle(file)) return os_error_reason(GetLastError());
  return std::nullopt;
}

std::optional<Outcome<std::string>> WindowsSaveDialog::choose(const std::string& suggested_name) {
  // Long enough for any path the dialog may give back.
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring suggested = widen(suggested_name);
  // At most size−1 characters are copied, so the last slot keeps the terminating zero the dialog
  // needs.
  suggested.copy(buffer.data(), std::min(suggested.size(), buffer.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = static_cast<HWND>(owner_);
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return std::nullopt;  // the user cancelled
    return Outcome<std::string>::failure("the save dialog failed (error " + std::to_string(error) +
                                         ")");
  }
  std::string path;
  if (!narrow(buffer.data(), path)) {
    return Outcome<std::string>::failure(os_error_reason(ERROR_NO_UNICODE_TRANSLATION));
  }
  return Outcome<std::string>(path);
}

}  // namespace tawindo::platform::windows

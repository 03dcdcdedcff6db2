/*
 * Keeps each user's secret as a DPAPI-sealed file named after the user id in one folder. Every
 * call goes through file_for first, which accepts only short ids of letters, digits, '-' and '_'.
 * save seals the secret with the id as extra entropy and replaces the file by writing a ".part"
 * copy, flushing it and moving it over; read opens it with the same entropy, and remove deletes
 * it.
 */
#include "platform/windows/dpapi_secret_store.h"

// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/windows/windows_text.h"

namespace tawindo::platform::windows {
namespace {

// Shown in the sealed blob's description; never holds anything secret.
constexpr wchar_t kDescription[] = L"Tawindo chat keys";

bool plain_id(const std::string& user_id) {
  // Empty ids and ids longer than kLongestSecretUserId are refused, as is any character outside
  // the set below, so an id can never add a path separator or a dot.
  if (user_id.empty() || user_id.size() > commands::kLongestSecretUserId) return false;
  for (const char c : user_id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

// Extra data the seal is bound to: the same user id must be given to open it.
std::string binding(const std::string& user_id) {
  return "tawindo-chat-ring:" + user_id;
}

DATA_BLOB blob_of(const std::string& bytes) {
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  // The blob points into the string without copying it, so the string must outlive the call that
  // reads the blob; the callers keep the entropy text in a named local for that reason.
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

std::string failure(const char* action, unsigned long code) {
  return std::string("the secret store could not ") + action + ": " + os_error_reason(code);
}

std::string failure(const char* action, const std::error_code& error) {
  return std::string("the secret store could not ") + action + ": " + error.message();
}

}  // namespace

std::optional<std::filesystem::path> DpapiSecretStore::file_for(const std::string& user_id) const {
  if (!plain_id(user_id)) return std::nullopt;
  // A prefix keeps ids such as "CON" or "NUL" from naming a device.
  return folder_ / ("chat-keys-" + user_id + ".dpapi");
}

Outcome<std::optional<std::string>> DpapiSecretStore::read(const std::string& user_id) {
  using Result = Outcome<std::optional<std::string>>;
  const auto file = file_for(user_id);
  if (!file) return Result::failure("the secret store could not read the chat keys: no such user");
  std::error_code error;
  // A missing file means no secret kept, answered as an empty optional; an error while checking is
  // a failure.
  if (!std::filesystem::exists(*file, error)) {
    if (error) return Result::failure(failure("read the chat keys", error));
    return std::optional<std::string>();
  }
  std::ifstream in(*file, std::ios::binary);
  const std::string sealed{std::istreambuf_iterator<char>(in), {}};
  // Reaching end of file is the normal way the read stops; any other bad state is reported as a
  // read fault.
  if (!in.good() && !in.eof()) {
    return Result::failure(failure("read the chat keys", ERROR_READ_FAULT));
  }
  DATA_BLOB input = blob_of(sealed);
  const std::string bound = binding(user_id);
  DATA_BLOB entropy = blob_of(bound);
  DATA_BLOB output{};
  // CRYPTPROTECT_UI_FORBIDDEN keeps the call from showing any prompt; a file sealed with another
  // id's entropy fails here.
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
    return Result::failure(failure("read the chat keys", GetLastError()));
  }
  std::optional<std::string> secret(
      std::string(reinterpret_cast<const char*>(output.pbData), output.cbData));
  // The plain secret is wiped from the system's buffer before it is freed.
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return secret;
}

std::optional<std::string> DpapiSecretStore::save(const std::string& user_id,
                                                  const std::string& secret) {
  const auto file = file_for(user_id);
  if (!file) return std::string("the secret store could not keep the chat keys: no such user");
  DATA_BLOB input = blob_of(secret);
  const std::string bound = binding(user_id);
  DATA_BLOB entropy = blob_of(bound);
  DATA_BLOB output{};
  if (!CryptProtectData(&input, kDescription, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &output)) {
    return failure("keep the chat keys", GetLastError());
  }
  const std::vector<char> sealed(output.pbData, output.pbData + output.cbData);
  // The sealed copy is not secret, so it is freed without wiping.
  LocalFree(output.pbData);

  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return failure("keep the chat keys", error);
  // Written beside the file, flushed, then moved over it: a power cut leaves the old secret or
  // the new one, never half of one.
  const std::filesystem::path part = file->wstring() + L".part";
  HANDLE handle = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failure("keep the chat keys", GetLastError());
  DWORD written = 0;
  const bool complete =
      WriteFile(handle, sealed.data(), static_cast<DWORD>(sealed.size()), &written, nullptr) &&
      written == sealed.size() && FlushFileBuffers(handle);
  // The error is taken before CloseHandle can change it; a short write with no error is reported
  // as ERROR_WRITE_FAULT.
  const DWORD write_error = complete ? ERROR_SUCCESS : GetLastError();
  CloseHandle(handle);
  if (!complete) {
    DeleteFileW(part.c_str());
    return failure("keep the chat keys",
                   write_error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : write_error);
  }
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk; if the move fails,
  // the part file is deleted.
  if (!MoveFileExW(part.c_str(), file->c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD move_error = GetLastError();
    DeleteFileW(part.c_str());
    return failure("keep the chat keys", move_error);
  }
  return std::nullopt;
}

std::optional<std::string> DpapiSecretStore::remove(const std::string& user_id) {
  const auto file = file_for(user_id);
  if (!file) return std::string("the secret store could not forget the chat keys: no such user");
  if (DeleteFileW(file->c_str())) return std::nullopt;
  const DWORD error = GetLastError();
  // A file or folder that is not there is already forgotten, so it counts as success.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
  return failure("forget the chat keys", error);
}

}  // namespace tawindo::platform::windows

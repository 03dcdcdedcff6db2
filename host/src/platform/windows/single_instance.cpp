/*
 * Lets one copy run per session and passes later starts to it. The constructor creates a mutex
 * named from the id; when it is new, this copy also registers a class and a message-only window
 * for WM_COPYDATA. A later copy finds that window through hand_over, sends the encoded hand-over,
 * and the window procedure decodes it and calls deliver.
 */
#include "platform/windows/single_instance.h"

#include <windows.h>

namespace tawindo::platform::windows {
namespace {

// Marks our WM_COPYDATA among any other a window may receive: "TWHO".
constexpr ULONG_PTR kHandOverTag = 0x5457484F;

std::wstring mutex_name(const std::wstring& id) {
  return L"Local\\" + id + L".instance";
}
std::wstring window_class(const std::wstring& id) {
  return id + L".handover";
}

LRESULT CALLBACK receive_hand_over(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Any other message takes the default handling; a copy not tagged as ours, arriving before the
  // object pointer is set, or failing to decode answers FALSE, which the sender counts as not
  // taken.
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
  auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  HandOver received;
  if (self == nullptr || copy == nullptr || copy->dwData != kHandOverTag ||
      !SingleInstance::decode(static_cast<const char*>(copy->lpData), copy->cbData, received)) {
    return FALSE;
  }
  self->deliver(received);
  return TRUE;
}

}  // namespace

std::string SingleInstance::encode(const HandOver& hand_over) {
  std::string wire = hand_over.working_directory;
  wire.push_back('\0');
  for (const auto& argument : hand_over.arguments) {
    wire += argument;
    wire.push_back('\0');
  }
  return wire;
}

bool SingleInstance::decode(const char* data, std::size_t size, HandOver& hand_over) {
  // A valid form ends in a NUL, e.g. "C:\w", NUL, "a.txt", NUL decodes to the directory "C:\w" and
  // one argument "a.txt"; encode always ends with one, so an empty payload is refused.
  if (size == 0 || data[size - 1] != '\0') return false;
  hand_over = {};
  std::size_t start = 0;
  bool directory = true;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\0') continue;
    std::string text(data + start, i - start);
    if (directory) {
      hand_over.working_directory = std::move(text);
      directory = false;
    } else {
      hand_over.arguments.push_back(std::move(text));
    }
    start = i + 1;
  }
  return true;
}

SingleInstance::SingleInstance(const std::wstring& id) : class_name_(window_class(id)) {
  mutex_ = CreateMutexW(nullptr, FALSE, mutex_name(id).c_str());
  // GetLastError is read straight after CreateMutexW; a mutex that could not be made at all also
  // leaves first_ false.
  first_ = mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
  if (!first_) return;
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = receive_hand_over;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = class_name_.c_str();
  RegisterClassExW(&type);
  window_ = CreateWindowExW(0, class_name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            type.hInstance, nullptr);
  if (window_ != nullptr) {
    // The object's address lets the window procedure find it, so the object must stay where it is
    // while the window lives.
    SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

SingleInstance::~SingleInstance() {
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
  if (first_) UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool SingleInstance::hand_over(const std::wstring& id, const HandOver& hand_over) {
  // The running copy may be starting up: give its receiver a moment to appear.
  HWND receiver = nullptr;
  // Up to 50 tries 100 ms apart, about five seconds, before giving up.
  for (int attempt = 0; attempt < 50 && receiver == nullptr; ++attempt) {
    receiver = FindWindowExW(HWND_MESSAGE, nullptr, window_class(id).c_str(), nullptr);
    if (receiver == nullptr) Sleep(100);
  }
  if (receiver == nullptr) return false;
  // The running copy brings its window to the front; Windows lets it only with our consent.
  DWORD owner = 0;
  GetWindowThreadProcessId(receiver, &owner);
  AllowSetForegroundWindow(owner);
  std::string wire = encode(hand_over);
  COPYDATASTRUCT copy{};
  copy.dwData = kHandOverTag;
  copy.cbData = static_cast<DWORD>(wire.size());
  copy.lpData = wire.data();
  DWORD_PTR answer = 0;
  // Synchronous, so wire stays alive for the whole send; a hung receiver or ten seconds without an
  // answer gives zero.
  const LRESULT sent = SendMessageTimeoutW(
      receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 10000, &answer);
  return sent != 0 && answer == TRUE;
}

}  // namespace tawindo::platform::windows

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tawindo::platform::windows {

// What a second start hands to the running copy.
struct HandOver {
  std::vector<std::string> arguments;  // without the program itself
  std::string working_directory;
};

// One copy per user session: the first copy holds a named mutex and a message-only window
// that receives the hand-over of later starts (WM_COPYDATA).
class SingleInstance {
 public:
  // `id` names the mutex and the receiving window (the application identifier).
  explicit SingleInstance(const std::wstring& id);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the only copy; it then receives hand-overs on the thread that made it
  // (while that thread pumps its messages).
  bool first() const { return first_; }
  void on_hand_over(std::function<void(const HandOver&)> receiver) {
    receiver_ = std::move(receiver);
  }

  // From a second copy: gives the running copy this start's arguments and working directory
  // and lets it take the foreground. False when no running copy took them.
  static bool hand_over(const std::wstring& id, const HandOver& hand_over);

  // The wire form of a hand-over: UTF-8 texts each ended by a NUL, the working directory first.
  static std::string encode(const HandOver& hand_over);
  static bool decode(const char* data, std::size_t size, HandOver& hand_over);

  // Called by the receiving window with a hand-over it took.
  void deliver(const HandOver& hand_over) {
    if (receiver_) receiver_(hand_over);
  }

 private:
  void* mutex_ = nullptr;
  void* window_ = nullptr;
  std::wstring class_name_;
  bool first_ = false;
  std::function<void(const HandOver&)> receiver_;
};

}  // namespace tawindo::platform::windows

/*
 * Two move-only holders for GLib resources. GObjectPtr owns one GObject reference and drops it
 * with g_object_unref on reset, destruction or move-assignment. SignalConnection keeps an instance
 * and a handler id and disconnects that handler when it goes. Moving either one leaves the source
 * empty (null, id 0), so exactly one holder releases each resource.
 */
#pragma once

#include <glib-object.h>

#include <utility>

namespace tawindo::shell {

// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns.
  explicit GObjectPtr(T* object) : object_(object) {}
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    // Guards self-move, which would otherwise unref the object and then take back the pointer it
    // had just released.
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }

  // For a borrowed pointer: a reference is added first so the holder owns one of its own. Null
  // gives an empty holder.
  static GObjectPtr adding_reference(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }

  void reset() {
    // std::exchange clears the member before the unref runs, so the holder is already empty while
    // the object may be finalizing.
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Disconnects a signal handler when it goes out of scope.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
  ~SignalConnection() { disconnect(); }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  void disconnect() {
    // A handler that is no longer connected is not disconnected again, which would make GLib warn.
    if (instance_ != nullptr && id_ != 0 && g_signal_handler_is_connected(instance_, id_)) {
      g_signal_handler_disconnect(instance_, id_);
    }
    // Cleared either way, so a second call or the destructor does nothing.
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace tawindo::shell

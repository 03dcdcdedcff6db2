#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tawindo {

// Either a value or an error; failures travel as values so nothing throws across the
// page bridge or out of a GLib callback.
template <typename T, typename E = std::string>
class Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  static Outcome failure(E error) { return Outcome(std::in_place_index<1>, std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const E& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, typename V>
  Outcome(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}
  std::variant<T, E> state_;
};

}  // namespace tawindo

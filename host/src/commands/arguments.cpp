/*
 * Reads named members of one command's argument JSON and turns absence or a wrong type into texts
 * that name both the argument and the command. Every reader looks members up through find, which
 * treats anything that is not an object as having no members.
 */
#include "commands/arguments.h"

namespace tawindo::commands {

std::optional<std::string> Arguments::shape_error() const {
  if (args_.is_object()) return std::nullopt;
  return "the arguments of " + command_ + " must be an object of named values";
}

const Json* Arguments::find(std::string_view name) const {
  if (!args_.is_object()) return nullptr;
  // JSON lookup needs an owned std::string key.
  const auto it = args_.find(std::string(name));
  return it == args_.end() ? nullptr : &*it;
}

std::string Arguments::missing(std::string_view name) const {
  return "the argument " + std::string(name) + " of " + command_ + " is missing";
}

std::string Arguments::mistyped(std::string_view name, std::string_view expected) const {
  return "the argument " + std::string(name) + " of " + command_ + " must be " +
         std::string(expected);
}

Outcome<std::string> Arguments::text(std::string_view name) const {
  const Json* value = find(name);
  // On a non-object argument value this reports "missing" unless the caller checked shape_error
  // first.
  if (value == nullptr) return Outcome<std::string>::failure(missing(name));
  if (!value->is_string()) return Outcome<std::string>::failure(mistyped(name, "a text"));
  return value->get<std::string>();
}

Outcome<std::optional<std::string>> Arguments::optional_text(std::string_view name) const {
  using Result = Outcome<std::optional<std::string>>;
  const Json* value = find(name);
  // An absent argument and a JSON null both give an empty optional rather than an error.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Result::failure(mistyped(name, "a text or null"));
  return std::optional<std::string>(value->get<std::string>());
}

Outcome<int> Arguments::port(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr) return Outcome<int>::failure(missing(name));
  const std::string expected = "a whole number from 0 to 65535";
  // Only non-negative JSON integers qualify: -1, 80.0 and "80" all fail, as does 70000 after the
  // range check.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number <= 65535) return static_cast<int>(number);
  }
  return Outcome<int>::failure(mistyped(name, expected));
}

}  // namespace tawindo::commands

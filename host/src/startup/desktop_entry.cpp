/*
 * Builds the text of a per-user desktop entry that makes the executable the handler of the link
 * scheme. exec_argument escapes the path for the Exec key.
 */
#include "startup/desktop_entry.h"

#include "app/identity.h"

namespace tawindo::startup {

// Worked through, a"b becomes "a\"b" after quoting, then "a\\"b" once backslashes are doubled; 50%
// becomes "50%%".
std::string exec_argument(std::string_view argument) {
  // Quoting rule first (backslash before " ` $ \), then the string-value rule (each
  // backslash doubled); a literal % is written %% so it is not taken for a field code.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '\n') {
      // A raw newline would end the key's value, so it is written as the \n escape.
      value += "\\n";
    } else {
      value += c;
    }
  }
  return value;
}

// The Exec line ends in %u, which the launcher replaces with the one link being opened. The
// MimeType line claims the link scheme.
std::string desktop_entry(std::string_view executable) {
  const std::string scheme(identity::kLinkScheme);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.5\n"
         "Name=" +
         std::string(identity::kProductName) +
         "\n"
         "Comment=" +
         std::string(identity::kDescription) +
         "\n"
         "Icon=" +
         std::string(identity::kApplicationId) +
         "\n"
         "Exec=" +
         exec_argument(executable) +
         " %u\n"
         "Terminal=false\n"
         "Categories=Office;Finance;\n"
         "MimeType=x-scheme-handler/" +
         scheme +
         ";\n"
         "StartupWMClass=" +
         std::string(identity::kApplicationId) +
         "\n"
         "DBusActivatable=false\n";
}

}  // namespace tawindo::startup

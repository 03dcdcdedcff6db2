#include "startup/graphics_plan.h"

#include <algorithm>

namespace tawindo::startup {
namespace {

// GDK reads its debug flags as words separated by ",", ":", ";", spaces or tabs.
bool has_flag(std::string_view flags, std::string_view flag) {
  constexpr std::string_view kSeparators = ",:; \t";
  std::size_t start = 0;
  while (start <= flags.size()) {
    const std::size_t end = std::min(flags.find_first_of(kSeparators, start), flags.size());
    if (flags.substr(start, end - start) == flag) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

GraphicsPlan plan_graphics(const ReadEnvironment& read) {
  GraphicsPlan plan;
  if (read("TAWINDO_GRAPHICS") == "full") return plan;
  plan.light = true;
  const auto renderer = read("GSK_RENDERER");
  plan.set_renderer = !renderer.has_value();
  // A GL renderer the user asked for needs GL in this process; so does an EGL vendor list the
  // user chose on purpose.
  if (read("TAWINDO_UI_GL") == "on" || (renderer && *renderer != "cairo") ||
      read("__EGL_VENDOR_LIBRARY_FILENAMES").has_value()) {
    return plan;
  }
  plan.ui_without_gl = true;
  const auto debug = read("GDK_DEBUG").value_or("");
  if (!has_flag(debug, "gl-disable")) {
    plan.gdk_debug = debug.empty() ? "gl-disable" : debug + ",gl-disable";
  }
  return plan;
}

}  // namespace tawindo::startup

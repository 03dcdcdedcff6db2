#include "shell/graphics.h"

#include <glib.h>

#include <string_view>

namespace tawindo::shell {
namespace {

bool renderer_set_here = false;

}  // namespace

bool choose_light_graphics() {
  const char* choice = g_getenv("TAWINDO_GRAPHICS");
  if (choice != nullptr && std::string_view(choice) == "full") return false;
  if (g_getenv("GSK_RENDERER") == nullptr) {
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    renderer_set_here = true;
  }
  return true;
}

void forget_renderer_choice() {
  if (renderer_set_here) g_unsetenv("GSK_RENDERER");
  renderer_set_here = false;
}

}  // namespace tawindo::shell

#include "shell/graphics.h"

#include <dlfcn.h>
#include <glib.h>

#include <optional>
#include <string>

#include "startup/graphics_plan.h"

namespace tawindo::shell {
namespace {

constexpr const char* kEglVendors = "__EGL_VENDOR_LIBRARY_FILENAMES";

bool renderer_set_here = false;
std::optional<std::string> debug_before;  // GDK_DEBUG as it was, when we changed it
bool debug_set_here = false;

// GLVND reads its vendor list once, on the process's first EGL call. Make that call while the
// list names no vendor, then take the setting back, so the web process started later still
// finds the system's EGL (WebKit's web process cannot run without it).
void load_no_egl_vendor() {
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
  if (egl == nullptr) return;
  using QueryString = const char* (*)(void*, int);
  auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"));
  if (query == nullptr) return;
  constexpr int kEglExtensions = 0x3055;
  // No such file can exist: /dev/null is not a folder.
  g_setenv(kEglVendors, "/dev/null/no-vendor.json", TRUE);
  query(nullptr, kEglExtensions);
  g_unsetenv(kEglVendors);
  // The library stays loaded (WebKit links it anyway), so its empty vendor list stays too.
}

}  // namespace

bool choose_light_graphics() {
  const auto plan = startup::plan_graphics([](std::string_view name) -> std::optional<std::string> {
    const char* value = g_getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
  if (plan.set_renderer) {
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    renderer_set_here = true;
  }
  if (plan.gdk_debug) {
    if (const char* before = g_getenv("GDK_DEBUG")) debug_before = before;
    g_setenv("GDK_DEBUG", plan.gdk_debug->c_str(), TRUE);
    debug_set_here = true;
  }
  if (plan.ui_without_gl) load_no_egl_vendor();
  return plan.light;
}

void forget_renderer_choice() {
  if (renderer_set_here) g_unsetenv("GSK_RENDERER");
  renderer_set_here = false;
  if (debug_set_here) {
    if (debug_before) {
      g_setenv("GDK_DEBUG", debug_before->c_str(), TRUE);
    } else {
      g_unsetenv("GDK_DEBUG");
    }
  }
  debug_set_here = false;
}

}  // namespace tawindo::shell

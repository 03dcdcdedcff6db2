#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tawindo::startup {

// What the host sets up before GTK starts, decided from the environment alone.
struct GraphicsPlan {
  // GTK's cairo renderer and no GPU compositing in the web view.
  bool light = false;
  // GSK_RENDERER=cairo is ours to set (the user set no renderer).
  bool set_renderer = false;
  // The UI process opens no GL at all: GDK's GL is switched off and the EGL vendors are hidden
  // from this process while it loads them, so the web view hands its frames over in shared
  // memory. The web process still gets the system's EGL (it cannot run without it). Saves the
  // driver and its LLVM (≈ 25 MiB) in the UI process.
  bool ui_without_gl = false;
  // The GDK_DEBUG value to set for that, when the current one does not already say it.
  std::optional<std::string> gdk_debug;
};

using ReadEnvironment = std::function<std::optional<std::string>(std::string_view)>;

// TAWINDO_GRAPHICS=full keeps GTK's and WebKit's own choices; TAWINDO_UI_GL=on keeps GL in the
// UI process on the light path. A renderer or an EGL vendor list the user set is respected.
GraphicsPlan plan_graphics(const ReadEnvironment& read);

}  // namespace tawindo::startup

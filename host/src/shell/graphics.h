#pragma once

namespace tawindo::shell {

// The light graphics path: GTK draws the window with its cairo renderer and the web view
// composites without the GPU. On the software GL drivers this host mostly meets, that saves
// about 80–100 MiB in each of the UI and web processes and shows the window sooner, and the
// client needs no GL: no WebGL, maps of raster tiles, CSS animations, video decoded in
// software either way. On that path the UI process also opens no GL at all (see
// startup/graphics_plan.h). TAWINDO_GRAPHICS=full keeps GTK's and WebKit's own choices,
// TAWINDO_UI_GL=on keeps GL in the UI process; a GSK_RENDERER set by the user is left as it is.
//
// Must run in main, before GTK starts: GTK 4.8 has no API for the renderer.
bool choose_light_graphics();

// The settings were only for this program's window: programs it starts (the default browser)
// must not inherit them. Called once the window has its renderer.
void forget_renderer_choice();

}  // namespace tawindo::shell

/*
 * Picks the graphics path before GTK starts, then runs the application with that choice.
 */
#include "shell/application.h"
#include "shell/graphics.h"

int main(int argc, char** argv) {
  const bool light_graphics = tawindo::shell::choose_light_graphics();
  tawindo::shell::Application application(light_graphics);
  return application.run(argc, argv);
}

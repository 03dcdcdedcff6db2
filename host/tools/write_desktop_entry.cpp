// Build-time tool: writes the system-wide desktop entry for the installed program, from the
// same text the program writes for the user at start.
#include <cstdio>
#include <fstream>

#include "startup/desktop_entry.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_desktop_entry OUTPUT EXECUTABLE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << tawindo::startup::desktop_entry(argv[2]);
  return out ? 0 : 1;
}

#include "shell/application.h"

int main(int argc, char** argv) {
  tawindo::shell::Application application;
  return application.run(argc, argv);
}

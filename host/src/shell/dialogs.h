#pragma once

#include <gtk/gtk.h>

#include <string>

#include "commands/save_file.h"

namespace tawindo::shell {

// A message box owned by `parent`, titled like it, with the text and an OK button. Returns at
// once; the box closes itself.
void show_message_box(GtkWindow* parent, const std::string& text);

// The system's file-save dialog (the desktop portal's when there is one). Called on a worker
// thread; the dialog itself runs on the main thread while the caller waits.
class NativeSaveDialog final : public commands::SaveDialog {
 public:
  explicit NativeSaveDialog(GtkWindow* const& parent) : parent_(parent) {}
  std::optional<Outcome<std::string>> choose(const std::string& suggested_name) override;

 private:
  // The main window, once it exists.
  GtkWindow* const& parent_;
};

}  // namespace tawindo::shell

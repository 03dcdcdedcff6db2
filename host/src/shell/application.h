#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/asset_server.h"
#include "bridge/page_bridge.h"
#include "platform/cups/cups_printing_system.h"
#include "platform/libsecret/libsecret_store.h"
#include "platform/posix/posix_file_writer.h"
#include "platform/posix/posix_journal_file.h"
#include "platform/posix/posix_network.h"
#include "shell/dialogs.h"
#include "shell/glib_executor.h"
#include "shell/main_window.h"

namespace tawindo::shell {

// The program: one GtkApplication per user (the D-Bus name "com.tawindo.desktop"), so a second
// start hands its arguments to the running copy and ends.
class Application final : public bridge::HostShell {
 public:
  // `light_graphics`: the choice main made before GTK started (graphics.h).
  explicit Application(bool light_graphics = true);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  int run(int argc, char** argv);

  void open_outside(const std::string& url) override;
  void show_message(const std::string& text) override;
  void run_in_page(const std::string& script) override;

 private:
  static int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                             gpointer self);
  void start(const std::vector<std::string>& arguments, bool automation);
  void fail_to_start(const std::string& description);

  // The back ends of the host commands. Every call holds a share of them, so a call still
  // running when the program ends never reaches a destroyed one.
  struct Backends {
    Backends(std::string journal_folder, std::string journal_name)
        : sales_journal(std::move(journal_folder), std::move(journal_name)) {}
    platform::CupsPrintingSystem printing;
    platform::PosixNetwork network;
    platform::PosixFileWriter file_writer;
    platform::PosixJournalFile sales_journal;
    platform::LibsecretStore chat_secrets;
    GtkWindow* window = nullptr;
    NativeSaveDialog save_dialog{window};
  };

  GtkApplication* application_;
  GlibExecutor executor_;
  std::shared_ptr<Backends> backends_;
  std::unique_ptr<assets::AssetServer> assets_;
  std::unique_ptr<bridge::PageBridge> bridge_;
  std::unique_ptr<MainWindow> window_;
  int exit_status_ = 0;
  bool light_graphics_ = true;
};

}  // namespace tawindo::shell

#include "shell/application.h"

#include <gdk/x11/gdkx.h>
#include <glib-unix.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/build_config.h"
#include "app/identity.h"
#include "platform/xdg/scheme_registration.h"
#include "startup/content_policy.h"
#include "startup/links.h"
#include "startup/url.h"

namespace tawindo::shell {
namespace {

// How long the end of the program waits for host commands still running.
constexpr std::chrono::milliseconds kShutdownGrace(2000);

// Ending the session or the terminal ends the program the orderly way.
gboolean on_stop_signal(gpointer data) {
  g_application_quit(G_APPLICATION(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

Application::Application(bool light_graphics)
    : application_(gtk_application_new(std::string(identity::kApplicationId).c_str(),
                                       G_APPLICATION_HANDLES_COMMAND_LINE)),
      // Beside the web view's own stores, in the per-user folder named after the application.
      backends_(std::make_shared<Backends>(
          std::string(g_get_user_data_dir()) + "/" + std::string(identity::kApplicationId),
          "sales-journal.jsonl")) {
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
  light_graphics_ = light_graphics;
}

Application::~Application() {
  // In order: stop taking commands (a running receipt gets a moment to reach its printer, and
  // answers to a page that is gone are dropped), close the window, and only then let go of the
  // back ends, which calls that are still running keep for themselves.
  executor_.shut_down(kShutdownGrace);
  window_.reset();
  bridge_.reset();
  g_object_unref(application_);
  backends_.reset();
}

void Application::fail_to_start(const std::string& description) {
  std::fprintf(stderr, "Tawindo failed to start: %s\n", description.c_str());
  exit_status_ = 1;
}

int Application::run(int argc, char** argv) {
  // The window's class (X11) and the application id (Wayland) must both be the id that names
  // the desktop entry (its StartupWMClass), so a taskbar can match the window to its launcher.
  const std::string application_id(identity::kApplicationId);
  g_set_prgname(application_id.c_str());
  // Checked before registering: registering starts GTK up, which would end the process with
  // a message of its own when there is no display.
  if (!gtk_init_check()) {
    fail_to_start("no display could be opened");
    return 1;
  }
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) {
    gdk_x11_display_set_program_class(display, application_id.c_str());
  }
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
    fail_to_start(error != nullptr ? error->message : "the application could not be registered");
    g_clear_error(&error);
    return 1;
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, on_stop_signal, application_);
  }
  const int status = g_application_run(G_APPLICATION(application_), argc, argv);
  return exit_status_ != 0 ? exit_status_ : status;
}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                                 gpointer data) {
  auto* self = static_cast<Application*>(data);
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) given.emplace_back(argv[i]);
  g_strfreev(argv);
  auto [arguments, automation] =
      startup::read_start_arguments(given, build_config::kAllowAutomation);

  if (self->window_ == nullptr) {
    try {
      self->start(arguments, automation);
    } catch (const std::exception& error) {
      self->window_.reset();
      self->fail_to_start(error.what());
      g_application_quit(G_APPLICATION(self->application_));
      return 1;
    }
    return 0;
  }
  // A second start: take its link, then bring the window to the front.
  self->bridge_->accept_arguments(arguments);
  self->window_->bring_to_front();
  return 0;
}

void Application::start(const std::vector<std::string>& arguments, bool automation) {
  const std::string api_origin = startup::origin_of(build_config::kApiBaseUrl);
  assets_ = std::make_unique<assets::AssetServer>(
      assets::client_files(),
      startup::content_security_policy(api_origin, startup::origin_of(build_config::kMapTileUrl),
                                       build_config::kStaticMapOrigin));
  const std::string development_server = build_config::kDevelopmentServerUrl;
  bridge_ = std::make_unique<bridge::PageBridge>(
      commands::host_commands({backends_->printing, backends_->network, backends_->save_dialog,
                               backends_->file_writer, backends_->sales_journal,
                               backends_->chat_secrets, backends_}),
      *this, executor_, startup::origin_of(development_server));
  bridge_->accept_arguments(arguments);

  WindowOptions options;
  options.start_url =
      development_server.empty() ? std::string(identity::kStartPage) : development_server;
  options.automation = automation;
  options.light_graphics = light_graphics_;
  const char* report = g_getenv("TAWINDO_REPORT_LOAD");
  options.report_load = report != nullptr && std::string_view(report) == "1";
  window_ = std::make_unique<MainWindow>(application_, *assets_, bridge_, options);
  backends_->window = window_->window();

  platform::register_link_scheme();
}

void Application::open_outside(const std::string& url) {
  if (window_) window_->open_outside(url);
}

void Application::show_message(const std::string& text) {
  if (window_) window_->show_message(text);
}

void Application::run_in_page(const std::string& script) {
  if (window_) window_->run_in_page(script);
}

}  // namespace tawindo::shell

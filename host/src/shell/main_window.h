#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "assets/asset_server.h"
#include "bridge/page_bridge.h"
#include "shell/gobject_ptr.h"

namespace tawindo::shell {

struct WindowOptions {
  std::string start_url;
  bool automation = false;
  // The light path: no GPU compositing in the web view (see graphics.h).
  bool light_graphics = true;
  // Print "tawindo: loaded {ms since the epoch}" when the first load finishes (benchmarks).
  bool report_load = false;
};

// The one window: a GTK window holding the web view, the local origin serving the embedded
// client, the page bridge's channel and the navigation guard.
class MainWindow final {
 public:
  MainWindow(GtkApplication* application, const assets::AssetServer& assets,
             std::unique_ptr<bridge::PageBridge>& bridge, const WindowOptions& options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  // Focus, then restore from minimised: what a second start does.
  void bring_to_front();

  void open_outside(const std::string& url);
  void show_message(const std::string& text);
  void run_in_page(const std::string& script);

 private:
  static void serve_content(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_page_message(WebKitUserContentManager* manager, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession* session, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self);

  const assets::AssetServer& assets_;
  std::unique_ptr<bridge::PageBridge>& bridge_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitNetworkSession> session_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Held so the signal connections below can be undone safely after the window is closed.
  GObjectPtr<GtkWindow> window_reference_;
  GObjectPtr<WebKitWebView> view_reference_;
  SignalConnection message_signal_;
  SignalConnection policy_signal_;
  SignalConnection create_signal_;
  SignalConnection permission_signal_;
  SignalConnection close_signal_;
  SignalConnection crash_signal_;
  SignalConnection automation_signal_;
};

}  // namespace tawindo::shell

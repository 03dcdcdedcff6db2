/*
 * Builds and runs the program's single window: a WebKit view with its own web context, network
 * session and user content manager, placed inside a GTK application window. The embedded client's
 * files are served through a custom URI scheme from the asset server. Page messages arrive on a
 * script message handler in the relay's world and go to the page bridge, whose answer comes back
 * as the reply. Navigations, window.open, media permissions, automation and crashes are handled by
 * the static callbacks, most of which get the MainWindow as user data.
 */
#include "shell/main_window.h"

#include <libsoup/soup.h>

#include <cstdio>

#include "app/identity.h"
#include "bridge/page_scripts.h"
#include "shell/dialogs.h"
#include "shell/graphics.h"
#include "startup/media_permission.h"
#include "startup/navigation_guard.h"

namespace tawindo::shell {
namespace {

constexpr const char* kBridgeChannel = "tawindo";

// Appends the application id as a subfolder. For example, a base of /home/u/.cache gives
// /home/u/.cache/ followed by the id.
std::string user_folder(const char* base) {
  return std::string(base) + "/" + std::string(identity::kApplicationId);
}

// Answers one scheme request from an AssetResponse. The body is copied into GBytes and wrapped in
// a memory stream whose length is given explicitly. Status, reason, content type and each header
// are then set before the request is finished. The GObjectPtr holders drop this function's
// references on return.
void finish_with(WebKitURISchemeRequest* request, const assets::AssetResponse& answer) {
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The memory stream keeps its own reference to the bytes, so this one can be dropped at once.
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The response takes over the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Every termination reason except a termination requested through the API triggers a reload, so a
// deliberate termination stays in effect.
void on_page_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

// On X11 GTK looks the window's icon up in the icon theme, which was read before this start
// installed the icons (and a package may not be installed at all): hand the embedded pictures
// to the window itself once it has a surface.
void set_embedded_icons(GtkWidget* window, gpointer) {
  // If there is no surface, or it is not a toplevel, this returns early, and
  // forget_renderer_choice is not called on that run either.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
  GList* textures = nullptr;
  for (const auto& icon : assets::host_icons()) {
    const auto bytes = assets::decompress(icon);
    // An icon that fails to decompress is skipped; the rest still go on the list.
    if (!bytes) continue;
    GBytes* data = g_bytes_new(bytes->data(), bytes->size());
    GdkTexture* texture = gdk_texture_new_from_bytes(data, nullptr);
    g_bytes_unref(data);
    // A texture that fails to decode comes back null and is left off the list.
    if (texture != nullptr) textures = g_list_append(textures, texture);
  }
  if (textures != nullptr) gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), textures);
  // Drops this function's reference on each texture and frees the list, whether or not any icons
  // were set.
  g_list_free_full(textures, g_object_unref);
  // The window has its renderer now.
  forget_renderer_choice();
}

// For benchmarks, which measure the host without a driver attached: the wall-clock time of the
// first finished load, on standard output.
void report_first_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Static, so only the first finished load of the whole process is printed, even across reloads.
  static bool reported = false;
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  reported = true;
  // g_get_real_time counts microseconds; dividing by 1000 prints milliseconds, e.g. 2500000 prints
  // 2500.0.
  std::printf("tawindo: loaded %.1f\n", static_cast<double>(g_get_real_time()) / 1000.0);
  std::fflush(stdout);
}

void open_with_default_handler(const std::string& url) {
  // Failures are ignored: there is nothing the page could do about them.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// The context, session, content manager and settings come first because the view takes them as
// construct properties. The view gets its signals before it becomes the window's child. Loading
// starts just before the window is presented.
MainWindow::MainWindow(GtkApplication* application, const assets::AssetServer& assets,
                       std::unique_ptr<bridge::PageBridge>& bridge, const WindowOptions& options)
    : assets_(assets), bridge_(bridge) {
  context_ = GObjectPtr<WebKitWebContext>(webkit_web_context_new());
  // Every request on the content scheme goes to serve_content with this object as data. No destroy
  // notify is given.
  webkit_web_context_register_uri_scheme(
      context_.get(), std::string(identity::kContentScheme).c_str(), serve_content, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  const std::string scheme(identity::kContentScheme);
  // A secure context, so the client has Web Crypto and may call the loopback sandbox.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // The web view keeps its stores in per-user folders named after the application, so the
  // client's data survives restarts.
  const std::string data = user_folder(g_get_user_data_dir());
  const std::string cache = user_folder(g_get_user_cache_dir());
  session_ =
      GObjectPtr<WebKitNetworkSession>(webkit_network_session_new(data.c_str(), cache.c_str()));
  webkit_website_data_manager_set_favicons_enabled(
      webkit_network_session_get_website_data_manager(session_.get()), FALSE);

  content_manager_ = GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new());
  // The page script runs in the page's own world, in the top frame only, at document start. The
  // content manager keeps its own reference, so the local one is released after adding.
  WebKitUserScript* script =
      webkit_user_script_new(bridge::kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
  // The channel exists only in the relay's world, out of the page's reach.
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      bridge::kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge::kRelayWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), relay);
  webkit_user_script_unref(relay);
  // Messages on the channel from the relay world raise script-message-with-reply-received,
  // detailed with the channel name.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_manager_.get(), kBridgeChannel, bridge::kRelayWorld);
  // The detail in the signal name restricts this handler to that one channel.
  message_signal_ = SignalConnection(
      content_manager_.get(),
      g_signal_connect(
          content_manager_.get(),
          (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
          G_CALLBACK(on_page_message), this));

  // Only with the automation option does the context accept an automation session; the destructor
  // switches this off again.
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    automation_signal_ =
        SignalConnection(context_.get(), g_signal_connect(context_.get(), "automation-started",
                                                          G_CALLBACK(on_automation_started), this));
  }

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // Scripts cannot open windows on their own. A window.open that does reach on_create still gets
  // no new view.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // The QR scanner and the ID pictures use the camera; who gets it is decided per request.
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  if (options.light_graphics) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  // The view starts out floating. g_object_ref_sink turns that into the reference view_reference_
  // owns, so view_ stays valid after the window lets go of it.
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "network-session", session_.get(),
      "user-content-manager", content_manager_.get(), "settings", settings.get(),
      "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  view_reference_ = GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view_)));
  // Colour channels come from the identity constants; alpha 1.0 keeps the background opaque.
  const GdkRGBA background{static_cast<float>(identity::kBackgroundRed),
                           static_cast<float>(identity::kBackgroundGreen),
                           static_cast<float>(identity::kBackgroundBlue), 1.0f};
  webkit_web_view_set_background_color(view_, &background);
  policy_signal_ = SignalConnection(
      view_, g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this));
  create_signal_ =
      SignalConnection(view_, g_signal_connect(view_, "create", G_CALLBACK(on_create), this));
  permission_signal_ = SignalConnection(
      view_,
      g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this));
  // A crashed page would leave the window blank: start the client again.
  crash_signal_ = SignalConnection(view_, g_signal_connect(view_, "web-process-terminated",
                                                           G_CALLBACK(on_page_crashed), nullptr));

  window_ = GTK_WINDOW(gtk_application_window_new(application));
  // GTK owns the application window. This extra reference keeps window_ valid after the window is
  // destroyed, until this object goes.
  window_reference_ = GObjectPtr<GtkWindow>::adding_reference(window_);
  gtk_window_set_title(window_, std::string(identity::kWindowTitle).c_str());
  gtk_widget_set_name(GTK_WIDGET(window_), std::string(identity::kWindowLabel).c_str());
  gtk_window_set_default_size(window_, identity::kWindowWidth, identity::kWindowHeight);
  gtk_widget_set_size_request(GTK_WIDGET(window_), identity::kWindowMinWidth,
                              identity::kWindowMinHeight);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_icon_name(window_, std::string(identity::kApplicationId).c_str());
  // Connected after the default realize handler, so a surface exists when set_embedded_icons runs.
  // This connection is not kept in a SignalConnection.
  g_signal_connect_after(window_, "realize", G_CALLBACK(set_embedded_icons), nullptr);
  gtk_widget_add_css_class(GTK_WIDGET(window_), "tawindo-main");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window.tawindo-main { background-color: #0B1220; }", -1);
  // The display keeps its own reference to the provider, so the local one is dropped next.
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_window_set_child(window_, GTK_WIDGET(view_));
  // The page (or a driving test) asked to close: closing the window ends the program.
  close_signal_ = SignalConnection(
      view_, g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_window_destroy), window_));

  if (options.report_load) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(report_first_load), nullptr);
  }
  webkit_web_view_load_uri(view_, options.start_url.c_str());
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Only automation is switched off here. The members are then destroyed in reverse order of
// declaration, so the signal connections are undone while the references to the view, window and
// context are still held.
MainWindow::~MainWindow() {
  webkit_web_context_set_automation_allowed(context_.get(), FALSE);
}

void MainWindow::bring_to_front() {
  gtk_window_present(window_);
  // Focus moves into the view only when the window did not become active on presenting.
  if (gtk_window_is_active(window_) == FALSE) gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_window_unminimize(window_);
}

void MainWindow::open_outside(const std::string& url) {
  open_with_default_handler(url);
}

void MainWindow::show_message(const std::string& text) {
  show_message_box(window_, text);
}

// No callback is given, so the script's result and any error are discarded.
void MainWindow::run_in_page(const std::string& script) {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// A URI must begin with the content origin followed by a slash to be served by its path. For
// example, origin plus /app.js serves /app.js, and a null path serves /. Any other host on the
// scheme gets the asset server's answer for /.not-this-host.
void MainWindow::serve_content(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string expected = std::string(identity::kContentOrigin) + "/";
  if (!uri.starts_with(expected)) {
    // Only the one local host name is served.
    finish_with(request, self->assets_.serve("/.not-this-host"));
    return;
  }
  finish_with(request, self->assets_.serve(path != nullptr ? path : "/"));
}

// Response decisions return FALSE and keep WebKit's default. For navigations and new-window
// requests, the guard's verdict decides. Allowed navigations are used. Everything else is ignored,
// including every new-window request. An outside address is then passed to the default handler.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A missing URI is judged as the empty string.
  const std::string url = uri != nullptr ? uri : "";
  const auto verdict = startup::navigation_guard(url);
  // No second window is ever opened; a request for one is decided like a navigation of
  // the page, and only an outside address goes anywhere.
  if (verdict == startup::NavigationDecision::kAllow &&
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == startup::NavigationDecision::kOpenOutside) self->open_outside(url);
  return TRUE;
}

// Maps the request to a MediaRequest kind. Screen capture takes precedence over camera and
// microphone, and video with audio is a kind of its own. A request that is not user media, or
// names no device, stays kOther. The kind and the page's current URI go to allow_media_request.
// TRUE marks the request as decided here.
gboolean MainWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                           gpointer) {
  auto kind = startup::MediaRequest::kOther;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    const bool screen = webkit_user_media_permission_is_for_display_device(media) != FALSE;
    if (screen) {
      kind = startup::MediaRequest::kScreen;
    } else if (video && audio) {
      kind = startup::MediaRequest::kCameraAndMicrophone;
    } else if (video) {
      kind = startup::MediaRequest::kCamera;
    } else if (audio) {
      kind = startup::MediaRequest::kMicrophone;
    }
  }
  // A view with no URI yet is judged as the empty string.
  const gchar* page = webkit_web_view_get_uri(view);
  if (startup::allow_media_request(page != nullptr ? page : "", kind)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// A message that is not a string is passed on as an empty string. The reply is referenced and the
// JS context held, so the bridge may answer later. Each call of answer wraps the JSON in a JS
// string, returns it and releases the reply reference taken here, so answer is meant for a single
// call.
gboolean MainWindow::on_page_message(WebKitUserContentManager*, JSCValue* value,
                                     WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup("");
  auto context = GObjectPtr<JSCContext>::adding_reference(jsc_value_get_context(value));
  webkit_script_message_reply_ref(reply);
  // The context is moved into a shared_ptr because GObjectPtr is move-only and std::function needs
  // a copyable callable.
  auto answer = [reply, context = std::make_shared<GObjectPtr<JSCContext>>(std::move(context))](
                    std::string json) {
    GObjectPtr<JSCValue> result(jsc_value_new_string(context->get(), json.c_str()));
    webkit_script_message_reply_return_value(reply, result.get());
    webkit_script_message_reply_unref(reply);
  };
  self->bridge_->handle(text, std::move(answer));
  // The text is freed as soon as handle returns.
  g_free(text);
  return TRUE;
}

// Names the product and version on the session, then releases the info. Every view the session
// asks for is answered by on_automation_view.
void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                       gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(identity::kProductName).c_str());
  webkit_application_info_set_version(info, 3, 2, 7);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

WebKitWebView* MainWindow::on_automation_view(WebKitAutomationSession*, gpointer data) {
  // Hands back the existing view instead of creating one, so automation drives the one window.
  return static_cast<MainWindow*>(data)->view_;
}

// A null return tells WebKit that no view was created, so nothing opens inside the program. A null
// URI, or any verdict other than kOpenOutside, does nothing further.
GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  // window.open: the address goes where the guard sends it; no second window opens.
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr &&
      startup::navigation_guard(uri) == startup::NavigationDecision::kOpenOutside) {
    static_cast<MainWindow*>(data)->open_outside(uri);
  }
  return nullptr;
}

}  // namespace tawindo::shell

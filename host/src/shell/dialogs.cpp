/*
 * Implements the save dialog and message boxes on GTK. A worker thread calling choose allocates a
 * SaveRequest, posts open_save_dialog to the main loop and blocks on the request's future.
 * on_save_response fulfils the promise, then frees the request and the dialog. Message boxes are
 * shown on the calling thread and destroy themselves on any response.
 */
#include "shell/dialogs.h"

#include <future>
#include <memory>

#include "shell/glib_executor.h"

namespace tawindo::shell {
namespace {

// Heap-allocated by choose and handed to the main thread. on_save_response deletes it after
// setting the answer, so it outlives choose's part of the work.
struct SaveRequest {
  GtkWindow* parent;
  std::string suggested_name;
  std::promise<std::optional<Outcome<std::string>>> answer;
};

void on_save_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* request = static_cast<SaveRequest*>(data);
  std::optional<Outcome<std::string>> answer;
  // Any response other than accept, such as cancel or closing the dialog, leaves the answer empty
  // and counts as a cancel.
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    // A location with no local path, such as a remote one, becomes a failure rather than a cancel.
    gchar* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      answer = Outcome<std::string>(std::string(path));
    } else {
      answer = Outcome<std::string>::failure("the chosen place is not a file on this computer");
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  request->answer.set_value(std::move(answer));
  delete request;
  // The dialog is destroyed, then the reference from gtk_file_chooser_native_new is dropped.
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
}

gboolean open_save_dialog(gpointer data) {
  auto* request = static_cast<SaveRequest*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, request->parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), request->suggested_name.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // Returning remove makes the idle source run only once.
  return G_SOURCE_REMOVE;
}

void close_message_box(GtkDialog* box, int, gpointer) {
  gtk_window_destroy(GTK_WINDOW(box));
}

}  // namespace

void show_message_box(GtkWindow* parent, const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
  // A parentless box keeps the default title.
  if (parent != nullptr) gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(parent));
  g_signal_connect(box, "response", G_CALLBACK(close_message_box), nullptr);
  gtk_window_present(GTK_WINDOW(box));
}

std::optional<Outcome<std::string>> NativeSaveDialog::choose(const std::string& suggested_name) {
  // parent_ is read here, so the main window is used if it existed by the time of the call.
  auto* request = new SaveRequest{parent_, suggested_name, {}};
  auto answer = request->answer.get_future();
  post_to_main(open_save_dialog, request);
  // This blocks until the main thread answers. Called on the main thread, it would wait forever,
  // because the dialog opens only while the main loop runs.
  return answer.get();
}

}  // namespace tawindo::shell

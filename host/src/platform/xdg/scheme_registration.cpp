/*
 * Registers the program with an XDG desktop as the handler of its link scheme. It writes the icons
 * and a desktop entry under the user's data folder, then makes that entry the default handler for
 * the scheme's MIME type. Each file is written only when its content changed, and the default is
 * set only when another handler holds it. Every failure stops or skips quietly; nothing is
 * reported.
 */
#include "platform/xdg/scheme_registration.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/identity.h"
#include "assets/asset_server.h"
#include "startup/desktop_entry.h"

namespace tawindo::platform {
namespace {

// Lets unique_ptr release strings allocated by GLib with g_free.
struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// Writes the file only when its content differs, so a start does not touch the user's files.
bool write_if_changed(const std::string& path, const void* data, gsize size) {
  gchar* existing = nullptr;
  gsize existing_size = 0;
  // A file that is missing or unreadable is simply treated as different, so it is written.
  if (g_file_get_contents(path.c_str(), &existing, &existing_size, nullptr)) {
    const bool same = existing_size == size && memcmp(existing, data, size) == 0;
    g_free(existing);
    if (same) return true;
  }
  const GText folder(g_path_get_dirname(path.c_str()));
  // Missing folders such as icons/hicolor/128x128/apps are created first, because the write cannot
  // create them.
  if (g_mkdir_with_parents(folder.get(), 0755) != 0) return false;
  return g_file_set_contents(path.c_str(), static_cast<const gchar*>(data),
                             static_cast<gssize>(size), nullptr);
}

void install_icons(const std::string& data_home) {
  for (const auto& icon : assets::host_icons()) {
    const auto bytes = assets::decompress(icon);
    // An icon that fails to decompress is skipped, and a failed write is ignored, so the other
    // icons are still installed.
    if (!bytes) continue;
    // "128x128.png" → icons/hicolor/128x128/apps/com.tawindo.desktop.png
    const std::string size(icon.path.substr(0, icon.path.find('.')));
    const std::string path = data_home + "/icons/hicolor/" + size + "/apps/" +
                             std::string(identity::kApplicationId) + ".png";
    write_if_changed(path, bytes->data(), bytes->size());
  }
}

}  // namespace

void register_link_scheme() {
  // The running program's real path is read from /proc/self/exe. If it cannot be read, nothing is
  // registered.
  const GText executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return;
  const std::string data_home = g_get_user_data_dir();
  install_icons(data_home);

  const std::string entry_path =
      data_home + "/applications/" + std::string(identity::kApplicationId) + ".desktop";
  const std::string entry = startup::desktop_entry(executable.get());
  // If the entry cannot be written, the default is not set, because it would name an entry that
  // does not exist.
  if (!write_if_changed(entry_path, entry.data(), entry.size())) return;

  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry_path.c_str());
  if (info == nullptr) return;
  const std::string type = "x-scheme-handler/" + std::string(identity::kLinkScheme);
  GAppInfo* current = g_app_info_get_default_for_type(type.c_str(), FALSE);
  // Handlers are compared by their desktop ids, so a second start with the same entry changes
  // nothing.
  const bool already = current != nullptr && g_strcmp0(g_app_info_get_id(current),
                                                       g_app_info_get_id(G_APP_INFO(info))) == 0;
  if (current != nullptr) g_object_unref(current);
  if (!already) g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), nullptr);
  g_object_unref(info);
}

}  // namespace tawindo::platform

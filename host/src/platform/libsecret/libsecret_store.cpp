/*
 * Keeps one secret per user id in the desktop's Secret Service through libsecret, matched by a
 * schema with a single "user-id" string attribute. read looks the item up, save first checks that
 * the service has a default keyring and only then stores into it, and remove clears whatever
 * matches. Each GError met on these paths is turned into a message by failure_text, which also
 * frees it, so callers get plain text or nothing.
 */
#include "platform/libsecret/libsecret_store.h"

#include <libsecret/secret.h>

namespace tawindo::platform {
namespace {

const SecretSchema* chat_ring_schema() {
  // Built once on first use and shared by all three calls; the attribute list ends with an entry
  // whose name is null.
  static const SecretSchema schema = {
      "com.tawindo.desktop.ChatKeyRing",
      SECRET_SCHEMA_NONE,
      {{"user-id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// No bus, no service on it, or a service that does not answer: the page falls back. Anything
// else (a refused unlock, a full disk) is a failure worth showing as it is.
std::string failure_text(GError* error, const char* action) {
  std::string text;
  if (error == nullptr) {
    text = std::string("the secret store did not ") + action;
  } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
    text = commands::kNoSecretStore;
  } else {
    text = std::string("the secret store could not ") + action + ": " + error->message;
  }
  g_clear_error(&error);
  return text;
}

// Whether the service has a default keyring to keep the item in.
std::optional<std::string> default_keyring_fault() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) return failure_text(error, "be reached");
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  g_object_unref(service);
  if (collection == nullptr) {
    // A null collection with no error means the service has no default alias, which is answered as
    // no store rather than created here.
    if (error != nullptr) return failure_text(error, "be reached");
    return std::string(commands::kNoSecretStore);
  }
  g_object_unref(collection);
  return std::nullopt;
}

}  // namespace

// Three outcomes: a failure text, an empty optional when no item matches, or the stored secret.
Outcome<std::optional<std::string>> LibsecretStore::read(const std::string& user_id) {
  using Result = Outcome<std::optional<std::string>>;
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(chat_ring_schema(), nullptr, &error, "user-id",
                                              user_id.c_str(), nullptr);
  if (error != nullptr) return Result::failure(failure_text(error, "read the chat keys"));
  if (secret == nullptr) return std::optional<std::string>();
  std::optional<std::string> found(secret);
  // Wipes the service's copy before freeing it.
  secret_password_free(secret);
  return found;
}

std::optional<std::string> LibsecretStore::save(const std::string& user_id,
                                                const std::string& secret) {
  // Checked before storing, so a missing keyring or an unreachable service is reported before any
  // item is written.
  if (auto fault = default_keyring_fault()) return fault;
  GError* error = nullptr;
  // The label carries the user id for display; lookups match the attribute, not the label.
  const std::string label = "Tawindo chat keys (" + user_id + ")";
  const gboolean kept = secret_password_store_sync(chat_ring_schema(), SECRET_COLLECTION_DEFAULT,
                                                   label.c_str(), secret.c_str(), nullptr, &error,
                                                   "user-id", user_id.c_str(), nullptr);
  if (!kept) return failure_text(error, "keep the chat keys");
  return std::nullopt;
}

std::optional<std::string> LibsecretStore::remove(const std::string& user_id) {
  GError* error = nullptr;
  secret_password_clear_sync(chat_ring_schema(), nullptr, &error, "user-id", user_id.c_str(),
                             nullptr);
  // The boolean result is not looked at: only a set error counts as failure, so a call that clears
  // nothing still answers success.
  if (error != nullptr) return failure_text(error, "forget the chat keys");
  return std::nullopt;
}

}  // namespace tawindo::platform

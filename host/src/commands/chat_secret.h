#pragma once

#include <optional>
#include <string>

#include "commands/command_result.h"

namespace tawindo::commands {

// The operating system's secret store, holding one secret per signed-in user: the key that
// keeps that user's chat key ring unreadable in the web view's storage.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The user's secret; nothing when none is kept.
  virtual Outcome<std::optional<std::string>> read(const std::string& user_id) = 0;
  // Keeps `secret` for the user, replacing what was kept.
  virtual std::optional<std::string> save(const std::string& user_id,
                                          const std::string& secret) = 0;
  // Forgets the user's secret; forgetting one that is not kept is no fault.
  virtual std::optional<std::string> remove(const std::string& user_id) = 0;
};

// The one failure the page treats as "use the web view's own protection instead": no secret
// service runs, none can be reached, or it has no keyring to keep secrets in.
inline constexpr const char* kNoSecretStore = "no secret store is available on this computer";

// Where the operating system offers no secret store this program can use.
class NoSecretStore final : public SecretStore {
 public:
  Outcome<std::optional<std::string>> read(const std::string&) override {
    return Outcome<std::optional<std::string>>::failure(kNoSecretStore);
  }
  std::optional<std::string> save(const std::string&, const std::string&) override {
    return kNoSecretStore;
  }
  std::optional<std::string> remove(const std::string&) override { return kNoSecretStore; }
};

// A user id names the stored item, so only the plain ids the platform hands out are taken.
inline constexpr std::size_t kLongestSecretUserId = 128;
// The page keeps a 256-bit key; anything far larger is not what this store is for.
inline constexpr std::size_t kLongestSecret = 4096;

struct ChatSecretRequest {
  std::string user_id;
};
Outcome<ChatSecretRequest> parse_chat_secret_read(const Json& args);
Outcome<ChatSecretRequest> parse_chat_secret_delete(const Json& args);

struct ChatSecretSaveRequest {
  std::string user_id;
  std::string secret;
};
Outcome<ChatSecretSaveRequest> parse_chat_secret_save(const Json& args);

// `chat_secret_read`: the secret (base64 text) or null when none is kept.
CommandResult chat_secret_read(const ChatSecretRequest& request, SecretStore& store);
// `chat_secret_save`: true once kept.
CommandResult chat_secret_save(const ChatSecretSaveRequest& request, SecretStore& store);
// `chat_secret_delete`: true once gone (also when there was none).
CommandResult chat_secret_delete(const ChatSecretRequest& request, SecretStore& store);

}  // namespace tawindo::commands

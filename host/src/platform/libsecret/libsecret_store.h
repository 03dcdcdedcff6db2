#pragma once

#include "commands/chat_secret.h"

namespace tawindo::platform {

// The desktop's Secret Service (GNOME Keyring, KWallet and others) through libsecret: one item
// per user in the default keyring. Where no service answers on the session bus, or it has no
// default keyring, every call answers `kNoSecretStore`, so the page protects the ring itself;
// no keyring is created here, which would ask the user for a new password out of the blue.
class LibsecretStore final : public commands::SecretStore {
 public:
  Outcome<std::optional<std::string>> read(const std::string& user_id) override;
  std::optional<std::string> save(const std::string& user_id, const std::string& secret) override;
  std::optional<std::string> remove(const std::string& user_id) override;
};

}  // namespace tawindo::platform

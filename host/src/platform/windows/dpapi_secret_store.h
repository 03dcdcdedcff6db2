#pragma once

#include <filesystem>

#include "commands/chat_secret.h"

namespace tawindo::platform::windows {

// The user's data protection (DPAPI): each user's secret is sealed to the signed-in Windows
// account and kept as a small file in `folder` (the program's data folder). Only that account,
// on this computer, can open it again; the file alone gives nothing away. The seal is bound to
// the user id too, so a file copied over another user's is refused, not read as theirs.
class DpapiSecretStore final : public commands::SecretStore {
 public:
  explicit DpapiSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  Outcome<std::optional<std::string>> read(const std::string& user_id) override;
  std::optional<std::string> save(const std::string& user_id, const std::string& secret) override;
  std::optional<std::string> remove(const std::string& user_id) override;

 private:
  // The user's file; nothing for an id that is not a plain platform id.
  std::optional<std::filesystem::path> file_for(const std::string& user_id) const;
  std::filesystem::path folder_;
};

}  // namespace tawindo::platform::windows

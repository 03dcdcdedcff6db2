#pragma once

#include "commands/save_file.h"

namespace tawindo::platform::windows {

// Creates or replaces the file; other programs may read, write or delete it meanwhile.
class WindowsFileWriter final : public commands::FileWriter {
 public:
  std::optional<std::string> write_file(const std::string& path,
                                        const commands::Bytes& bytes) override;
};

// The system's save dialog (common dialog), preset to the suggested name, owned by `owner`
// (a window handle, or none).
class WindowsSaveDialog final : public commands::SaveDialog {
 public:
  explicit WindowsSaveDialog(void* owner = nullptr) : owner_(owner) {}
  std::optional<Outcome<std::string>> choose(const std::string& suggested_name) override;

 private:
  void* owner_;
};

}  // namespace tawindo::platform::windows

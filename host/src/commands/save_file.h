#pragma once

#include <optional>
#include <string>

#include "commands/base64.h"
#include "commands/command_result.h"

namespace tawindo::commands {

// The system's file-save dialog. Blocks its (worker) caller while the dialog is open.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The chosen location, or nothing when the user cancelled. A location that is not a plain
  // file path on this computer comes back as an error.
  virtual std::optional<Outcome<std::string>> choose(const std::string& suggested_name) = 0;
};

// Creates or replaces a file with the bytes; answers the system's description of a failure.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual std::optional<std::string> write_file(const std::string& path, const Bytes& bytes) = 0;
};

struct SaveFileRequest {
  std::string name;
  std::string data;
};
Outcome<SaveFileRequest> parse_save_file(const Json& args);

// `save_file`: true when written, false when the user cancelled.
CommandResult save_file(const SaveFileRequest& request, SaveDialog& dialog, FileWriter& writer);

}  // namespace tawindo::commands

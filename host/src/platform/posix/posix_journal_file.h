#pragma once

#include <mutex>
#include <string>

#include "commands/sales_journal.h"

namespace tawindo::platform {

// The journal as a plain file in a folder of its own, synced with fsync. Calls come from
// several worker threads; one lock keeps an append from landing in a file being replaced.
class PosixJournalFile final : public commands::JournalFile {
 public:
  PosixJournalFile(std::string folder, std::string name);

  std::optional<std::string> append_durably(const std::string& line) override;
  Outcome<std::string> read_all() override;
  std::optional<std::string> replace_durably(const std::string& contents) override;

  const std::string& path() const { return path_; }

 private:
  std::optional<std::string> make_folder();
  std::optional<std::string> sync_folder();

  std::string folder_;
  std::string path_;
  std::mutex lock_;
};

}  // namespace tawindo::platform

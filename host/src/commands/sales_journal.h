#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/command_result.h"

namespace tawindo::commands {

// The till's journal of sales saved offline: one JSON record per line in a file of the
// program's own data folder. The page names records, never a path.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // Appends `line` and a line end, and answers only once both are on the disk; a file whose
  // last record was torn by a crash gets a line end first, so the new record stands alone.
  virtual std::optional<std::string> append_durably(const std::string& line) = 0;
  // The whole file; empty when there is none yet.
  virtual Outcome<std::string> read_all() = 0;
  // Replaces the whole file at once: a crash leaves either the old or the new contents.
  virtual std::optional<std::string> replace_durably(const std::string& contents) = 0;
};

// Largest record the journal takes; a queued sale is a few kilobytes.
inline constexpr std::size_t kLargestJournalRecord = 256 * 1024;

struct JournalAppendRequest {
  std::string record;
};
Outcome<JournalAppendRequest> parse_sales_journal_append(const Json& args);

struct JournalRewriteRequest {
  std::vector<std::string> records;
};
Outcome<JournalRewriteRequest> parse_sales_journal_rewrite(const Json& args);

// `sales_journal_append`: true once the record is durable.
CommandResult sales_journal_append(const JournalAppendRequest& request, JournalFile& file);
// `sales_journal_read`: the journal's lines, oldest first; a torn last line is included as it
// stands (the page's reader skips what it cannot parse).
CommandResult sales_journal_read(JournalFile& file);
// `sales_journal_rewrite`: replaces the journal with the given records (compaction).
CommandResult sales_journal_rewrite(const JournalRewriteRequest& request, JournalFile& file);

}  // namespace tawindo::commands

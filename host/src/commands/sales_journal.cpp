/*
 * Checks and runs the three sales journal commands over a JournalFile. Append and rewrite requests
 * pass every record through record_fault, so only one-line JSON objects within
 * kLargestJournalRecord reach the file; read splits the file back into lines. Durability is left
 * to JournalFile, whose error text is passed on through fail.
 */
#include "commands/sales_journal.h"

#include "commands/arguments.h"

namespace tawindo::commands {
namespace {

// A record must be one JSON object on one line: a line end inside it would split it into two
// records, and anything else could not be told from a torn write.
std::optional<std::string> record_fault(const std::string& record, const std::string& what) {
  const std::string prefix = what + " must be ";
  // Size is checked first, so an oversized record is reported as too long before any parsing is
  // tried.
  if (record.size() > kLargestJournalRecord) {
    return prefix + "at most " + std::to_string(kLargestJournalRecord) + " bytes";
  }
  if (record.find_first_of("\r\n") != std::string::npos) return prefix + "one line";
  // Parsing with exceptions off marks bad JSON as discarded; valid JSON that is not an object,
  // such as [1] or "x", is refused too.
  const Json parsed = Json::parse(record, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return prefix + "a JSON object";
  return std::nullopt;
}

}  // namespace

Outcome<JournalAppendRequest> parse_sales_journal_append(const Json& args) {
  using Result = Outcome<JournalAppendRequest>;
  const Arguments arguments("sales_journal_append", args);
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  auto record = arguments.text("record");
  if (!record) return Result::failure(record.error());
  // The `what` text names the argument, so the message reads as about the record of
  // sales_journal_append.
  if (auto fault = record_fault(record.value(), "the argument record of sales_journal_append")) {
    return Result::failure(*fault);
  }
  return JournalAppendRequest{std::move(record.value())};
}

Outcome<JournalRewriteRequest> parse_sales_journal_rewrite(const Json& args) {
  using Result = Outcome<JournalRewriteRequest>;
  const std::string command = "sales_journal_rewrite";
  const Arguments arguments(command, args);
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  // `records` is looked up in args directly because it is a list, not a text argument.
  const auto found = args.find("records");
  if (found == args.end()) {
    return Result::failure("the argument records of " + command + " is missing");
  }
  if (!found->is_array()) {
    return Result::failure("the argument records of " + command + " must be a list of texts");
  }
  JournalRewriteRequest request;
  // An empty list is accepted and leads to an empty journal; one bad entry fails the whole
  // request, so nothing is written.
  for (const Json& entry : *found) {
    if (!entry.is_string()) {
      return Result::failure("the argument records of " + command + " must be a list of texts");
    }
    auto record = entry.get<std::string>();
    if (auto fault = record_fault(record, "each record of " + command)) {
      return Result::failure(*fault);
    }
    request.records.push_back(std::move(record));
  }
  return request;
}

CommandResult sales_journal_append(const JournalAppendRequest& request, JournalFile& file) {
  if (auto error = file.append_durably(request.record)) return fail(*error);
  return Json(true);
}

CommandResult sales_journal_read(JournalFile& file) {
  auto contents = file.read_all();
  if (!contents) return fail(contents.error());
  Json lines = Json::array();
  const std::string& text = contents.value();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    // Empty lines are skipped: "a\n\nb" gives ["a", "b"], and a final line end adds no empty
    // entry.
    if (stop > start) lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

CommandResult sales_journal_rewrite(const JournalRewriteRequest& request, JournalFile& file) {
  std::string contents;
  // Every record gets a line end, the last one included, matching what append_durably writes.
  for (const auto& record : request.records) contents += record + "\n";
  if (auto error = file.replace_durably(contents)) return fail(*error);
  return Json(true);
}

}  // namespace tawindo::commands

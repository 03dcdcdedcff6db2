/*
 * Builds the table of commands the page may call, each with its name, the thread it runs on and a
 * prepare function. The bridge calls prepare first; it parses the arguments into a request and
 * returns a PreparedCall holding that request, the backend pointers and a copy of the owner.
 * Calling the PreparedCall does the actual work. Each copy of owner keeps whatever backends.owner
 * points to alive for as long as that call exists, including while it waits on a worker.
 */
#include "commands/host_commands.h"

#include "commands/arguments.h"
#include "commands/print_tcp.h"
#include "commands/printers.h"

namespace tawindo::commands {
namespace {

using Owner = std::shared_ptr<const void>;

// A parse failure is passed on with its own message. On success the request is moved into the
// closure, so the call no longer depends on the argument JSON.
template <typename Request>
Outcome<PreparedCall> prepared(Outcome<Request> request, const Owner& owner,
                               std::function<CommandResult(const Request&)> run) {
  if (!request) return Outcome<PreparedCall>::failure(request.error());
  return PreparedCall(
      [request = std::move(request.value()), owner, run = std::move(run)] { return run(request); });
}

}  // namespace

std::vector<HostCommand> host_commands(const CommandBackends& backends) {
  // Plain pointers to the backends are captured; their lifetime rests on `backends` and whatever
  // the owner keeps alive.
  PrintingSystem* printing = &backends.printing;
  Network* network = &backends.network;
  SaveDialog* dialog = &backends.save_dialog;
  FileWriter* writer = &backends.file_writer;
  JournalFile* journal = &backends.sales_journal;
  SecretStore* secrets = &backends.chat_secrets;
  const Owner owner = backends.owner;
  return {
      {"list_printers", RunsOn::kMainThread,
       [printing, owner](const Json&) -> Outcome<PreparedCall> {
         // The arguments are ignored entirely, with no shape check, so any value is accepted.
         return PreparedCall([printing, owner] { return list_printers(*printing); });
       }},
      {"print_raw", RunsOn::kWorker,
       [printing, owner](const Json& args) {
         // The inner lambda captures only the backend; the owner is held by the closure that
         // prepared builds around it.
         return prepared<PrintRawRequest>(
             parse_print_raw(args), owner,
             [printing](const auto& request) { return print_raw(request, *printing); });
       }},
      {"print_tcp", RunsOn::kWorker,
       [network, owner](const Json& args) {
         return prepared<PrintTcpRequest>(
             parse_print_tcp(args), owner,
             [network](const auto& request) { return print_tcp(request, *network); });
       }},
      {"save_file", RunsOn::kWorker,
       [dialog, writer, owner](const Json& args) {
         return prepared<SaveFileRequest>(parse_save_file(args), owner,
                                          [dialog, writer](const auto& request) {
                                            return save_file(request, *dialog, *writer);
                                          });
       }},
      // Durable before the till says "Saved offline"; a worker, since fsync may take a while.
      {"sales_journal_append", RunsOn::kWorker,
       [journal, owner](const Json& args) {
         return prepared<JournalAppendRequest>(
             parse_sales_journal_append(args), owner,
             [journal](const auto& request) { return sales_journal_append(request, *journal); });
       }},
      {"sales_journal_read", RunsOn::kWorker,
       [journal, owner](const Json& args) -> Outcome<PreparedCall> {
         // This command takes no named arguments, so only the shape is checked.
         const Arguments arguments("sales_journal_read", args);
         if (auto error = arguments.shape_error()) return Outcome<PreparedCall>::failure(*error);
         return PreparedCall([journal, owner] { return sales_journal_read(*journal); });
       }},
      {"sales_journal_rewrite", RunsOn::kWorker,
       [journal, owner](const Json& args) {
         return prepared<JournalRewriteRequest>(
             parse_sales_journal_rewrite(args), owner,
             [journal](const auto& request) { return sales_journal_rewrite(request, *journal); });
       }},
      // Workers: the secret service may ask the user to unlock the keyring first.
      {"chat_secret_read", RunsOn::kWorker,
       [secrets, owner](const Json& args) {
         return prepared<ChatSecretRequest>(
             parse_chat_secret_read(args), owner,
             [secrets](const auto& request) { return chat_secret_read(request, *secrets); });
       }},
      {"chat_secret_save", RunsOn::kWorker,
       [secrets, owner](const Json& args) {
         return prepared<ChatSecretSaveRequest>(
             parse_chat_secret_save(args), owner,
             [secrets](const auto& request) { return chat_secret_save(request, *secrets); });
       }},
      {"chat_secret_delete", RunsOn::kWorker,
       [secrets, owner](const Json& args) {
         return prepared<ChatSecretRequest>(
             parse_chat_secret_delete(args), owner,
             [secrets](const auto& request) { return chat_secret_delete(request, *secrets); });
       }},
  };
}

}  // namespace tawindo::commands

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/chat_secret.h"
#include "commands/command_result.h"
#include "commands/network.h"
#include "commands/printing_system.h"
#include "commands/sales_journal.h"
#include "commands/save_file.h"

namespace tawindo::commands {

enum class RunsOn { kMainThread, kWorker };

// A call whose arguments have been checked, ready to run where its command runs.
using PreparedCall = std::function<CommandResult()>;

struct HostCommand {
  std::string name;
  RunsOn runs_on;
  std::function<Outcome<PreparedCall>(const Json& args)> prepare;
};

struct CommandBackends {
  PrintingSystem& printing;
  Network& network;
  SaveDialog& save_dialog;
  FileWriter& file_writer;
  JournalFile& sales_journal;
  SecretStore& chat_secrets;
  // Whatever owns the back ends; every call holds it until the call is gone.
  std::shared_ptr<const void> owner = {};
};

// `list_printers`, `print_raw`, `print_tcp`, `save_file`, the till's sales journal
// (`sales_journal_append`, `sales_journal_read`, `sales_journal_rewrite`) and the chat key ring's
// secret (`chat_secret_read`, `chat_secret_save`, `chat_secret_delete`). Calls may run on
// several worker threads at once; each holds `owner`, so the back ends outlive every call.
std::vector<HostCommand> host_commands(const CommandBackends& backends);

}  // namespace tawindo::commands

/*
 * Checks that every prepared host command shares ownership of the back ends it was built from. For
 * each command name the test builds a fresh Backends and passes its members and the owning pointer
 * to host_commands. It then drops its own pointer, prepares the call from JSON arguments and lets
 * the command list go out of scope. A weak pointer then shows that the back ends live exactly as
 * long as the prepared call.
 */
#include "commands/host_commands.h"

#include <gtest/gtest.h>

#include "platform/cups/cups_printing_system.h"
#include "platform/posix/posix_file_writer.h"
#include "platform/posix/posix_journal_file.h"
#include "platform/posix/posix_network.h"

namespace tawindo::commands {
namespace {

// Groups one of each back end so that a single shared pointer owns them all; NoDialog answers
// every choice with an empty optional.
struct Backends {
  struct NoDialog : SaveDialog {
    std::optional<Outcome<std::string>> choose(const std::string&) override { return {}; }
  };
  platform::CupsPrintingSystem printing;
  platform::PosixNetwork network;
  platform::PosixFileWriter writer;
  // Never written: the calls are only prepared.
  platform::PosixJournalFile journal{"/nonexistent/tawindo-test", "journal.jsonl"};
  NoDialog dialog;
  NoSecretStore secrets;
};

// A call still running when the program ends must not outlive the back ends it uses.
TEST(HostCommands, EveryPreparedCallKeepsTheBackEndsAlive) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"list_printers", "{}"},
      {"print_raw", R"({"printer": "p", "data": ""})"},
      {"print_tcp", R"({"host": "127.0.0.1", "port": 9100, "data": ""})"},
      {"save_file", R"({"name": "a.txt", "data": ""})"},
      {"sales_journal_append", R"({"record": "{\"id\": \"s1\"}"})"},
      {"sales_journal_read", "{}"},
      {"sales_journal_rewrite", R"({"records": []})"},
      {"chat_secret_read", R"({"userId": "u1"})"},
      {"chat_secret_save", R"({"userId": "u1", "secret": "AAAA"})"},
      {"chat_secret_delete", R"({"userId": "u1"})"}};
  for (const auto& [name, args] : calls) {
    auto backends = std::make_shared<Backends>();
    const std::weak_ptr<Backends> watch = backends;
    PreparedCall call;
    {
      auto commands =
          host_commands({backends->printing, backends->network, backends->dialog, backends->writer,
                         backends->journal, backends->secrets, backends});
      // From here on, only what host_commands stored can keep the back ends alive.
      backends.reset();
      const auto command = std::find_if(commands.begin(), commands.end(),
                                        [&](const auto& entry) { return entry.name == name; });
      ASSERT_NE(command, commands.end()) << name;
      auto prepared = command->prepare(Json::parse(args));
      ASSERT_TRUE(prepared) << name << ": " << prepared.error();
      // The command list is destroyed at the closing brace, so after it the prepared call is the
      // only owner left.
      call = std::move(prepared.value());
    }
    EXPECT_FALSE(watch.expired()) << name << " lost its back ends while it could still run";
    // Releasing the call must free the back ends; if anything else still held them, the weak
    // pointer would stay live.
    call = nullptr;
    EXPECT_TRUE(watch.expired()) << name;
  }
}

}  // namespace
}  // namespace tawindo::commands

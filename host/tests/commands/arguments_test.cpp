/*
 * Table-driven test of the argument parsers of print_raw, print_tcp and save_file. Each case gives
 * a command, its arguments as JSON text and the exact error expected, and an empty error means the
 * parse must succeed. parse_error picks the parser by name and turns success into an empty string,
 * so one comparison covers both outcomes.
 */
#include "commands/arguments.h"

#include <gtest/gtest.h>

#include "commands/print_tcp.h"
#include "commands/printers.h"
#include "commands/save_file.h"

namespace tawindo::commands {
namespace {

struct ArgumentCase {
  const char* command;
  const char* args;
  const char* error;
};

// Any name other than print_raw and print_tcp goes to parse_save_file, so a case with a misspelt
// command tests save_file.
std::string parse_error(const std::string& command, const Json& args) {
  if (command == "print_raw") {
    auto parsed = parse_print_raw(args);
    // The result tests true on success; its error is read only when it tests false.
    return parsed ? "" : parsed.error();
  }
  if (command == "print_tcp") {
    auto parsed = parse_print_tcp(args);
    return parsed ? "" : parsed.error();
  }
  auto parsed = parse_save_file(args);
  return parsed ? "" : parsed.error();
}

// gtest finds this by argument-dependent lookup and uses it to name a failing case by command and
// arguments.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.command << " " << c.args;
}

class MistypedArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(MistypedArguments, NameTheArgumentAndTheCommand) {
  EXPECT_EQ(parse_error(GetParam().command, Json::parse(GetParam().args)), GetParam().error)
      << GetParam().args;
}

// A port must be a whole JSON number from 0 to 65535: 65536, -1, 9100.5 and the text "9100" all
// give the same message. The printer must be text or null and the data must be text. An array
// instead of an object is refused as a whole.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MistypedArguments,
    testing::Values(
        ArgumentCase{"print_tcp", R"({"port": 9100, "data": ""})",
                     "the argument host of print_tcp is missing"},
        ArgumentCase{"print_tcp", R"({"host": 7, "port": 9100, "data": ""})",
                     "the argument host of print_tcp must be a text"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "data": ""})",
                     "the argument port of print_tcp is missing"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "port": 65536, "data": ""})",
                     "the argument port of print_tcp must be a whole number from 0 to 65535"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "port": -1, "data": ""})",
                     "the argument port of print_tcp must be a whole number from 0 to 65535"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "port": 9100.5, "data": ""})",
                     "the argument port of print_tcp must be a whole number from 0 to 65535"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "port": "9100", "data": ""})",
                     "the argument port of print_tcp must be a whole number from 0 to 65535"},
        ArgumentCase{"print_tcp", R"({"host": "10.0.0.5", "port": 9100})",
                     "the argument data of print_tcp is missing"},
        ArgumentCase{"print_raw", R"({"printer": 3, "data": ""})",
                     "the argument printer of print_raw must be a text or null"},
        ArgumentCase{"print_raw", R"({"printer": "Till", "data": null})",
                     "the argument data of print_raw must be a text"},
        ArgumentCase{"print_raw", R"(["Till", ""])",
                     "the arguments of print_raw must be an object of named values"},
        ArgumentCase{"save_file", R"({"data": ""})", "the argument name of save_file is missing"},
        // Accepted: printer absent or null, ports at both ends, extra members ignored.
        ArgumentCase{"print_raw", R"({"data": ""})", ""},
        ArgumentCase{"print_raw", R"({"printer": null, "data": ""})", ""},
        ArgumentCase{"print_tcp", R"({"host": "h", "port": 0, "data": ""})", ""},
        ArgumentCase{"print_tcp", R"({"host": "h", "port": 65535, "data": "", "x": 1})", ""}));

}  // namespace
}  // namespace tawindo::commands

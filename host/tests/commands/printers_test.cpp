/*
 * Tests list_printers and print_raw against FakePrintingSystem. The fake records every spooler
 * call in order and can be set to fail one named step with an error code or to accept fewer bytes
 * than offered. print_raw decodes base64, trims the printer name and runs open, start document,
 * start page, write, end page, end document and close as one raw job. The tests check which of
 * these steps still run after each kind of refusal and what message comes back.
 */
#include "commands/printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tawindo::commands {
namespace {

// Records the spooler calls in order; each call can be told to fail with a code.
class FakePrintingSystem : public PrintingSystem {
 public:
  // fail_at names the step that fails: "open", "document", "page", "write" or "end". accept_only
  // caps the bytes each write takes, and written collects what was taken.
  std::vector<std::string> names;
  std::vector<std::string> calls;
  std::string fail_at;
  int code = 5;
  std::size_t accept_only = SIZE_MAX;
  Bytes written;

  std::vector<std::string> printer_names() override { return names; }

  std::variant<std::unique_ptr<OpenPrinter>, PrintFailure> open_printer(
      const std::string& name) override {
    calls.push_back("open " + name);
    if (fail_at == "open") return PrintFailure{code};
    return std::make_unique<Printer>(*this);
  }

 private:
  class Printer : public OpenPrinter {
   public:
    explicit Printer(FakePrintingSystem& system) : system_(system) {}
    // Logs "close" when print_raw destroys the open printer, so each test can see whether it was
    // released.
    ~Printer() override { system_.calls.push_back("close"); }
    std::optional<PrintFailure> start_document(std::string_view job,
                                               std::string_view type) override {
      return step("start document " + std::string(job) + " " + std::string(type), "document");
    }
    std::optional<PrintFailure> start_page() override { return step("start page", "page"); }
    std::variant<std::size_t, PrintFailure> write(const std::uint8_t* bytes,
                                                  std::size_t size) override {
      if (auto failure = step("write " + std::to_string(size), "write")) return *failure;
      // Takes at most accept_only bytes, which lets a test cause a partial write.
      const std::size_t taken = std::min(size, system_.accept_only);
      system_.written.insert(system_.written.end(), bytes, bytes + taken);
      return taken;
    }
    // end_page cannot fail here; it is only logged.
    void end_page() override { system_.calls.push_back("end page"); }
    std::optional<PrintFailure> end_document() override { return step("end document", "end"); }

   private:
    // Logs the call first, so a failing step still shows in the call list.
    std::optional<PrintFailure> step(std::string call, std::string_view name) {
      system_.calls.push_back(std::move(call));
      if (system_.fail_at == name) return PrintFailure{system_.code};
      return std::nullopt;
    }
    FakePrintingSystem& system_;
  };
};

PrintRawRequest request(std::optional<std::string> printer, std::string data) {
  return {std::move(printer), std::move(data)};
}

TEST(ListPrinters, NamesInTheSystemsOrderSkippingUnusableNames) {
  FakePrintingSystem system;
  system.names = {"Till", "", "Kitchen \xE2\x80\x93 back", "bad \xC3\x28", "Office"};
  // The empty name and the fourth name are dropped, and the rest keep the system's order; no names
  // gives an empty array.
  EXPECT_EQ(list_printers(system).value(), Json({"Till", "Kitchen \xE2\x80\x93 back", "Office"}));
  system.names.clear();
  EXPECT_EQ(list_printers(system).value(), Json::array());
}

TEST(PrintRaw, SendsTheBytesAsOneRawJobToTheTrimmedName) {
  FakePrintingSystem system;
  // Unicode white space (a no-break space) is trimmed too.
  const auto result = print_raw(request(" \tTill \xC2\xA0", "G0AK"), system);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json(true));
  EXPECT_EQ(system.written, (Bytes{0x1B, 0x40, 0x0A}));
  EXPECT_EQ(system.calls, (std::vector<std::string>{
                              "open Till", "start document Tawindo receipt RAW", "start page",
                              "write 3", "end page", "end document", "close"}));
}

TEST(PrintRaw, AnEmptyPayloadIsAnEmptyJob) {
  FakePrintingSystem system;
  EXPECT_EQ(print_raw(request("Till", ""), system).value(), Json(true));
  // Index 3 is the write step, so an empty payload still goes through every step with a zero-byte
  // write.
  EXPECT_EQ(system.calls.at(3), "write 0");
}

TEST(PrintRaw, ChecksRunInTheOrderOfTheSteps) {
  FakePrintingSystem system;
  // The data is checked first, so a bad payload is reported even with no printer.
  EXPECT_EQ(print_raw(request(std::nullopt, "!!!!"), system).error(),
            "invalid base64 character \"!\" at offset 0");
  for (const auto& printer : {std::optional<std::string>(), std::optional<std::string>("   "),
                              std::optional<std::string>("\xE3\x80\x80")}) {
    EXPECT_EQ(print_raw(request(printer, "AAAA"), system).error(), "no printer was chosen");
  }
  // "AAAA" decodes to 3 bytes, so a limit of 2 refuses it and a limit of 3 accepts it; the limit
  // is an inclusive maximum.
  EXPECT_EQ(print_raw_with_limitForTesting(request("Till", "AAAA"), system, 2).error(),
            "that receipt is too long to print");
  EXPECT_TRUE(print_raw_with_limitForTesting(request("Till", "AAAA"), system, 3).ok());
}

struct RefusalCase {
  const char* fail_at;
  const char* error;
  std::vector<std::string> calls;
};

// Names each case by its failing step in gtest output.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << "refused at " << c.fail_at;
}

class PrintRawRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PrintRawRefusals, EndTheJobCloseThePrinterAndSayWhat) {
  FakePrintingSystem system;
  system.fail_at = GetParam().fail_at;
  // The code is copied into the message as "(error 1030)".
  system.code = 1030;
  const auto result = print_raw(request("Till", "AAAA"), system);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().error);
  EXPECT_EQ(system.calls, GetParam().calls);
}

// If open fails there is no printer to close. If starting the document fails, only close follows.
// Once a page has started, end page and end document run before close, even when the write or the
// end step failed.
INSTANTIATE_TEST_SUITE_P(
    PrintRaw, PrintRawRefusals,
    testing::Values(
        RefusalCase{"open",
                    "the printing system refused to open the printer \"Till\" (error 1030)",
                    {"open Till"}},
        RefusalCase{"document",
                    "the printing system refused to start the print job (error 1030)",
                    {"open Till", "start document Tawindo receipt RAW", "close"}},
        RefusalCase{"page",
                    "the printing system refused to send the receipt to the printer (error 1030)",
                    {"open Till", "start document Tawindo receipt RAW", "start page", "end page",
                     "end document", "close"}},
        RefusalCase{"write",
                    "the printing system refused to send the receipt to the printer (error 1030)",
                    {"open Till", "start document Tawindo receipt RAW", "start page", "write 3",
                     "end page", "end document", "close"}},
        // The system took the bytes but refused the finished job: nothing was printed.
        RefusalCase{"end",
                    "the printing system refused to send the receipt to the printer (error 1030)",
                    {"open Till", "start document Tawindo receipt RAW", "start page", "write 3",
                     "end page", "end document", "close"}}));

TEST(PrintRaw, APartialWriteIsAFailure) {
  FakePrintingSystem system;
  system.accept_only = 2;
  // Two of the three bytes are taken, and print_raw treats a short write as a failure but still
  // closes the printer.
  EXPECT_EQ(print_raw(request("Till", "AAAA"), system).error(),
            "the printer took only part of the receipt");
  EXPECT_EQ(system.calls.back(), "close");
}

}  // namespace
}  // namespace tawindo::commands

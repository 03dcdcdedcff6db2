/*
 * Prints through the Windows spooler. printer_names lists local and connected printers by name,
 * and open_printer opens one by name and wraps its handle in a SpoolerPrinter. That printer runs a
 * job as start_document, start_page, writes, end_page and end_document, and closes the handle when
 * destroyed. Failures carry the last Windows error code.
 */
#include "platform/windows/spooler_printing_system.h"

// clang-format off
#include <windows.h>
#include <winspool.h>
// clang-format on
// The spooler's header names a macro after the command interface's OpenPrinter.
#undef OpenPrinter

#include "platform/windows/windows_text.h"

namespace tawindo::platform::windows {
namespace {

using commands::PrintFailure;

PrintFailure last_failure() {
  return {static_cast<int>(GetLastError())};
}

class SpoolerPrinter final : public commands::OpenPrinter {
 public:
  explicit SpoolerPrinter(HANDLE handle) : handle_(handle) {}
  ~SpoolerPrinter() override { ClosePrinter(handle_); }

  std::optional<PrintFailure> start_document(std::string_view job_name,
                                             std::string_view data_type) override {
    std::wstring name = widen(job_name);
    std::wstring type = widen(data_type);
    DOC_INFO_1W info{};
    info.pDocName = name.data();
    info.pOutputFile = nullptr;
    info.pDatatype = type.data();
    // The wide texts must outlive this call, since info points into them.
    if (StartDocPrinterW(handle_, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return last_failure();
    // Set only once a document has really started, so end_document after a failed start does
    // nothing.
    document_started_ = true;
    return std::nullopt;
  }

  std::optional<PrintFailure> start_page() override {
    if (!StartPagePrinter(handle_)) return last_failure();
    return std::nullopt;
  }

  std::variant<std::size_t, PrintFailure> write(const std::uint8_t* bytes,
                                                std::size_t size) override {
    DWORD written = 0;
    // The command checked that the payload fits in 32 bits. An empty job is one empty write.
    if (!WritePrinter(handle_, const_cast<std::uint8_t*>(bytes), static_cast<DWORD>(size),
                      &written)) {
      return last_failure();
    }
    // The spooler may take fewer bytes than given; the count goes back to the caller.
    return static_cast<std::size_t>(written);
  }

  void end_page() override { EndPagePrinter(handle_); }

  std::optional<PrintFailure> end_document() override {
    if (!document_started_) return std::nullopt;
    // Cleared before ending, so a second call is a no-op even if this end fails.
    document_started_ = false;
    if (!EndDocPrinter(handle_)) return last_failure();
    return std::nullopt;
  }

 private:
  HANDLE handle_;
  bool document_started_ = false;
};

}  // namespace

std::vector<std::string> SpoolerPrintingSystem::printer_names() {
  constexpr DWORD kWhich = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // The first call has no buffer and only reports the size needed; level 4 entries hold only names
  // and attributes.
  EnumPrintersW(kWhich, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<std::string> names;
  // No size means no printers or a failure; either gives an empty list, as a failed second call
  // does.
  if (needed == 0) return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(kWhich, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // Empty names, and names narrow cannot convert, are left out.
    if (entries[i].pPrinterName == nullptr || entries[i].pPrinterName[0] == L'\0') continue;
    std::string name;
    if (narrow(entries[i].pPrinterName, name)) names.push_back(std::move(name));
  }
  return names;
}

std::variant<std::unique_ptr<commands::OpenPrinter>, PrintFailure>
SpoolerPrintingSystem::open_printer(const std::string& name) {
  std::wstring wide = widen(name);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(wide.data(), &handle, nullptr)) return last_failure();
  return std::unique_ptr<commands::OpenPrinter>(std::make_unique<SpoolerPrinter>(handle));
}

}  // namespace tawindo::platform::windows

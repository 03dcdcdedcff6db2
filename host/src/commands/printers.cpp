/*
 * Lists printers and prints raw receipts through a PrintingSystem, and holds the UTF-8 trimming
 * that print_tcp also uses. list_printers keeps only names that are non-empty, valid UTF-8;
 * print_raw makes one job: decode, trim the printer name, check the size limit, open, start
 * document and page, one write, then end page and document. The printer handle is released after
 * every path, and the system's refusals are worded through refusal so the text names the system's
 * refuser.
 */
#include "commands/printers.h"

#include "commands/arguments.h"

namespace tawindo::commands {
namespace {

// The limit on one spooler write that print_raw uses; tests pass a smaller one.
constexpr std::uint64_t kLargestSpoolerPayload = 0xFFFFFFFFull;

std::string refusal(const PrintingSystem& system, std::string_view action,
                    const PrintFailure& failure) {
  // For example, refuser "the printing system", action "start the print job" and code 5 give "the
  // printing system refused to start the print job (error 5)".
  return std::string(system.refuser()) + " refused to " + std::string(action) + " (error " +
         std::to_string(failure.code) + ")";
}

// Decodes one UTF-8 sequence at `i`; returns its length, 0 when malformed.
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
  // 11110xxx is 4; a lone continuation byte or 0xF8 and above gives 0.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  // A sequence that would run past the end of the text counts as malformed.
  if (length == 0 || i + length > text.size()) return 0;
  code_point = length == 1   ? lead
               : length == 2 ? lead & 0x1F
               : length == 3 ? lead & 0x0F
                             : lead & 0x07;
  for (std::size_t k = 1; k < length; ++k) {
    // Each following byte must be 10xxxxxx and adds its low six bits; for C3 A9 that is (0x03 <<
    // 6) | 0x29 = 0xE9.
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = utf8_sequence(text, i, c);
    // Surrogates (U+D800 to U+DFFF) and anything above U+10FFFF reject the name even when the
    // bytes are well formed.
    if (length == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += length;
  }
  return Json(true);
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Leading white space.
  while (begin < end) {
    char32_t c = 0;
    const std::size_t length = utf8_sequence(text, begin, c);
    // The leading trim stops at the first malformed sequence, which stays in the result.
    if (length == 0 || !is_unicode_white_space(c)) break;
    begin += length;
  }
  // Trailing white space: walk forward, remembering where the last non-space ends.
  std::size_t last_end = begin;
  for (std::size_t i = begin; i < end;) {
    char32_t c = 0;
    std::size_t length = utf8_sequence(text, i, c);
    // A malformed byte is stepped over alone and counted as a non-space (U+FFFD), so it is never
    // trimmed from the end.
    if (length == 0) {
      length = 1;
      c = 0xFFFD;
    }
    i += length;
    // For "ab ", last_end is 2 after the 'b'; the trailing space does not move it, so "ab" comes
    // back.
    if (!is_unicode_white_space(c)) last_end = i;
  }
  return std::string(text.substr(begin, last_end - begin));
}

CommandResult list_printers(PrintingSystem& system) {
  Json names = Json::array();
  for (auto& name : system.printer_names()) {
    // Empty names and names that are not valid UTF-8 are dropped instead of failing the list.
    if (!name.empty() && is_valid_utf8(name)) names.push_back(std::move(name));
  }
  return CommandResult(std::move(names));
}

Outcome<PrintRawRequest> parse_print_raw(const Json& args) {
  using Result = Outcome<PrintRawRequest>;
  const Arguments arguments("print_raw", args);
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  auto printer = arguments.optional_text("printer");
  if (!printer) return Result::failure(printer.error());
  auto data = arguments.text("data");
  if (!data) return Result::failure(data.error());
  return PrintRawRequest{std::move(printer.value()), std::move(data.value())};
}

CommandResult print_raw(const PrintRawRequest& request, PrintingSystem& system) {
  return print_raw_with_limitForTesting(request, system, kLargestSpoolerPayload);
}

CommandResult print_raw_with_limitForTesting(const PrintRawRequest& request, PrintingSystem& system,
                                             std::uint64_t largest_payload) {
  auto payload = decode_base64(request.data);
  if (!payload) return fail(payload.error());
  // A missing printer and a blank one both end as "no printer was chosen".
  const std::string printer = trim_white_space(request.printer.value_or(""));
  if (printer.empty()) return fail("no printer was chosen");
  // The size is checked before the printer is opened, so an oversized receipt never starts a job.
  if (payload.value().size() > largest_payload) return fail("that receipt is too long to print");

  auto opened = system.open_printer(printer);
  if (const auto* failure = std::get_if<PrintFailure>(&opened)) {
    return fail(refusal(system, "open the printer \"" + printer + "\"", *failure));
  }
  // Dropping the handle closes the printer, whatever happens below.
  const auto handle = std::move(std::get<std::unique_ptr<OpenPrinter>>(opened));

  if (const auto failure = handle->start_document(kPrintJobName, kPrintDataType)) {
    return fail(refusal(system, "start the print job", *failure));
  }
  if (const auto failure = handle->start_page()) {
    // The page and the document are ended after a failed page start, so no half job stays open.
    handle->end_page();
    handle->end_document();
    return fail(refusal(system, "send the receipt to the printer", *failure));
  }
  const Bytes& bytes = payload.value();
  // The page and document are ended before the write's result is looked at, so the job is closed
  // whether or not the write failed.
  const auto written = handle->write(bytes.data(), bytes.size());
  handle->end_page();
  const auto ended = handle->end_document();
  if (const auto* failure = std::get_if<PrintFailure>(&written)) {
    return fail(refusal(system, "send the receipt to the printer", *failure));
  }
  // A short write fails even when end_document succeeded.
  if (std::get<std::size_t>(written) < bytes.size()) {
    return fail("the printer took only part of the receipt");
  }
  // A system that takes the bytes but then refuses the finished job has not printed them.
  if (ended) return fail(refusal(system, "send the receipt to the printer", *ended));
  return Json(true);
}

}  // namespace tawindo::commands

/*
 * Strictly decodes standard, padded base64 into bytes. decode_base64 checks the length, counts the
 * trailing "=", then feeds each remaining symbol's six bits into a small buffer, emitting a byte
 * whenever eight bits gather. Each fault is reported with the offending character, shown through
 * describe_character, and its offset.
 */
#include "commands/base64.h"

#include <cstdio>
#include <string>

namespace tawindo::commands {
namespace {

int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string describe_character(unsigned char c) {
  // Printable ASCII is shown in quotes, anything else as hex such as 0x0A, so control bytes cannot
  // garble the message.
  if (c >= 0x21 && c <= 0x7E) return std::string("\"") + static_cast<char>(c) + "\"";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return hex;
}

Outcome<Bytes> invalid_character(std::string_view text, std::size_t offset) {
  return Outcome<Bytes>::failure("invalid base64 character " +
                                 describe_character(static_cast<unsigned char>(text[offset])) +
                                 " at offset " + std::to_string(offset));
}

}  // namespace

Outcome<Bytes> decode_base64(std::string_view text) {
  // Empty text passes this check and decodes to no bytes.
  if (text.size() % 4 != 0) {
    return Outcome<Bytes>::failure("invalid base64 length " + std::to_string(text.size()));
  }
  std::size_t padding = 0;
  // The length check guarantees at least four characters here. Padding is counted only at the end;
  // an "=" anywhere else, as in "ab=c", reaches symbol_value and is reported at its offset.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - padding;

  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  // For "TWE=" three symbols give 18 bits. After T and W, 12 bits emit 0x4D and leave 4; E adds 6,
  // emitting 0x61 and leaving 2 zero bits. The result is "Ma".
  for (std::size_t i = 0; i < symbols; ++i) {
    const int value = symbol_value(text[i]);
    if (value < 0) return invalid_character(text, i);
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  // Left-over bits must be zero, so every byte string has exactly one encoding.
  if (buffer != 0) {
    return Outcome<Bytes>::failure(
        "invalid base64 character " +
        describe_character(static_cast<unsigned char>(text[symbols - 1])) + " at offset " +
        std::to_string(symbols - 1) + ": its unused bits are not zero");
  }
  return bytes;
}

}  // namespace tawindo::commands

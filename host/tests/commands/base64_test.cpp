/*
 * Tests decode_base64 on standard padded base64. Valid input with each amount of padding must
 * decode to the expected bytes. Each fault must be reported with the offending character and its
 * offset, or with the length when it is not a multiple of four.
 */
#include "commands/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace tawindo::commands {
namespace {

Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Empty input is valid and gives no bytes.
TEST(DecodeBase64, DecodesStandardPaddedText) {
  EXPECT_EQ(decode_base64("").value(), Bytes{});
  EXPECT_EQ(decode_base64("Zg==").value(), bytes_of("f"));
  EXPECT_EQ(decode_base64("Zm8=").value(), bytes_of("fo"));
  EXPECT_EQ(decode_base64("Zm9v").value(), bytes_of("foo"));
  // ESC @ (printer reset), a cash-drawer pulse and bytes that use "+" and "/".
  EXPECT_EQ(decode_base64("G0AbcAAZ+v8=").value(),
            (Bytes{0x1B, 0x40, 0x1B, 0x70, 0x00, 0x19, 0xFA, 0xFF}));
}

struct Fault {
  const char* text;
  const char* description;
};

// Names a failing case by its input text in gtest's output.
void PrintTo(const Fault& c, std::ostream* os) {
  *os << c.text;
}

class DecodeBase64Faults : public testing::TestWithParam<Fault> {};

TEST_P(DecodeBase64Faults, NameTheCharacterAndOffsetOrTheLength) {
  const auto result = decode_base64(GetParam().text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().description);
}

// Printable characters are quoted and others shown in hex, like the space at offset 2. A trailing
// newline counts toward the length. Padding is accepted only as the last one or two characters.
INSTANTIATE_TEST_SUITE_P(
    DecodeBase64, DecodeBase64Faults,
    testing::Values(
        Fault{"Zm9", "invalid base64 length 3"}, Fault{"Zm9v\n", "invalid base64 length 5"},
        Fault{"Zm!v", "invalid base64 character \"!\" at offset 2"},
        Fault{"Zm-_", "invalid base64 character \"-\" at offset 2"},
        Fault{"Zm 9", "invalid base64 character 0x20 at offset 2"},
        Fault{"Z=9v", "invalid base64 character \"=\" at offset 1"},
        Fault{"Z===", "invalid base64 character \"=\" at offset 1"},
        Fault{"Zm9v====", "invalid base64 character \"=\" at offset 4"},
        // "Zh==" decodes to "f" too, but with stray bits: not the client's encoding.
        Fault{"Zh==", "invalid base64 character \"h\" at offset 1: its unused bits are not zero"}));

}  // namespace
}  // namespace tawindo::commands

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/outcome.h"

namespace tawindo::commands {

using Bytes = std::vector<std::uint8_t>;

// Standard base64 (A–Z, a–z, 0–9, "+", "/"), padded to a multiple of four. A fault is
// described by its offending character and offset, or by the bad length.
Outcome<Bytes> decode_base64(std::string_view text);

}  // namespace tawindo::commands

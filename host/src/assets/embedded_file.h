#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tawindo::assets {

// One file compiled into the executable, Brotli-compressed at build time.
struct EmbeddedFile {
  std::string_view path;  // relative, "/"-separated, e.g. "assets/index-1a2b.js"
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t original_size;
};

// The client's production build (generated at build time).
std::span<const EmbeddedFile> client_files();

// The program's own icons (generated at build time).
std::span<const EmbeddedFile> host_icons();

}  // namespace tawindo::assets

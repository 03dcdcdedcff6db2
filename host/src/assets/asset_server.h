#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/embedded_file.h"

namespace tawindo::assets {

struct AssetResponse {
  int status = 200;
  std::string reason;
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The decompressed bytes of one embedded file, or nothing when the data is damaged.
std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file);

std::string_view content_type_for(std::string_view path);

// Maps a request path of the local origin to its answer. Every answer, also a not-found
// one, carries the content security policy.
class AssetServer {
 public:
  AssetServer(std::span<const EmbeddedFile> files, std::string content_security_policy);

  AssetResponse serve(std::string_view request_path) const;
  const EmbeddedFile* find(std::string_view relative_path) const;

 private:
  AssetResponse answer(int status, std::string reason, std::string_view content_type,
                       std::vector<std::uint8_t> body) const;

  std::span<const EmbeddedFile> files_;
  std::string policy_;
};

}  // namespace tawindo::assets

/*
 * Answers requests for the embedded client. serve turns the request path into a table key with
 * relative_path, looks up the EmbeddedFile with exactly that path, Brotli-decompresses it and
 * wraps the bytes in a response whose type comes from the path's ending. answer builds every
 * response, including the 404 and 500 ones, so each carries the same four headers and the stored
 * policy. The server keeps only a span over the file table, so that table must outlive it.
 */
#include "assets/asset_server.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace tawindo::assets {
namespace {

// Gives -1 for any non-hex character, which makes relative_path keep the "%" and what follows as
// literal text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Request path to table key: no query or fragment, no leading "/", %XX decoded, "" → index.html.
std::string relative_path(std::string_view request_path) {
  // find_first_of gives npos when there is no "?" or "#", and substr(0, npos) then keeps the whole
  // path.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  while (request_path.starts_with('/')) request_path.remove_prefix(1);
  std::string decoded;
  for (std::size_t i = 0; i < request_path.size(); ++i) {
    // The two hex digits must both exist, so a "%4" at the very end stays literal; "a%20b" becomes
    // "a b", while "%zz" is copied unchanged.
    if (request_path[i] == '%' && i + 2 < request_path.size()) {
      const int high = hex_value(request_path[i + 1]);
      const int low = hex_value(request_path[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(request_path[i]);
  }
  // An empty key, as from "/" or "/?v=2", falls back to the start page.
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

std::vector<std::uint8_t> text_body(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file) {
  // The buffer is sized to the length recorded at build time, and the decoder writes the length it
  // produced into `size`. Any decoder failure, or a result shorter than recorded, counts as
  // damage.
  std::vector<std::uint8_t> out(file.original_size);
  std::size_t size = out.size();
  const auto result =
      BrotliDecoderDecompress(file.compressed_size, file.compressed, &size, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.original_size) return std::nullopt;
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".map", "application/json"},
  }};
  // Matching is case-insensitive, so "LOGO.PNG" is image/png. The first ending in table order that
  // matches wins.
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [extension, type] : kTypes) {
    if (lower.ends_with(extension)) return type;
  }
  // The two app-link association files have no extension and are JSON.
  if (lower.starts_with(".well-known/")) return "application/json";
  return "application/octet-stream";
}

AssetServer::AssetServer(std::span<const EmbeddedFile> files, std::string content_security_policy)
    : files_(files), policy_(std::move(content_security_policy)) {}

const EmbeddedFile* AssetServer::find(std::string_view relative) const {
  // A linear scan comparing the decoded key byte for byte, so lookups are case-sensitive.
  const auto it = std::find_if(files_.begin(), files_.end(),
                               [&](const EmbeddedFile& file) { return file.path == relative; });
  return it == files_.end() ? nullptr : &*it;
}

AssetResponse AssetServer::answer(int status, std::string reason, std::string_view content_type,
                                  std::vector<std::uint8_t> body) const {
  AssetResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.content_type = std::string(content_type);
  response.body = std::move(body);
  // The Content-Type header repeats the content_type field; the policy is copied from the server
  // into every response.
  response.headers = {
      {"Content-Type", response.content_type},
      {"Content-Security-Policy", policy_},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-cache"},
  };
  return response;
}

AssetResponse AssetServer::serve(std::string_view request_path) const {
  const std::string relative = relative_path(request_path);
  const EmbeddedFile* file = find(relative);
  if (file == nullptr) {
    // The body echoes the decoded path, not the raw request.
    return answer(404, "Not Found", "text/plain; charset=utf-8",
                  text_body("Not found: /" + relative + " is not part of Tawindo."));
  }
  auto bytes = decompress(*file);
  if (!bytes) {
    return answer(500, "Internal Server Error", "text/plain; charset=utf-8",
                  text_body("/" + relative + " is damaged in this copy of Tawindo."));
  }
  // The content type is chosen from the decoded key, so a request for "/" is served as text/html.
  return answer(200, "OK", content_type_for(relative), std::move(*bytes));
}

}  // namespace tawindo::assets

/*
 * Tests the embedded client files and the server built on them. Each embedded file must decompress
 * to the same bytes as its file in the build output. The server must answer paths with the start
 * page, a plain 404 or a 500, and the policy header is checked on the 200 and 404 answers.
 * content_type_for is checked by extension.
 */
#include "assets/asset_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tawindo::assets {
namespace {

namespace fs = std::filesystem;

std::string header(const AssetResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<none>";
}

TEST(EmbeddedClient, EveryFileDecodesToTheBuiltBytes) {
  const fs::path dist = TAWINDO_CLIENT_DIST_FOR_TESTS;
  std::size_t on_disk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    // Source maps are left out of this count, and the embedded list must match the count exactly.
    if (entry.is_regular_file() && entry.path().extension() != ".map") ++on_disk;
  }
  const auto files = client_files();
  EXPECT_EQ(files.size(), on_disk);
  bool has_index = false;
  for (const auto& file : files) {
    has_index = has_index || file.path == "index.html";
    std::ifstream in(dist / fs::path(std::string(file.path)), std::ios::binary);
    const std::vector<std::uint8_t> original{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
    const auto decoded = decompress(file);
    ASSERT_TRUE(decoded) << file.path;
    EXPECT_EQ(*decoded, original) << file.path;
  }
  EXPECT_TRUE(has_index);
}

TEST(AssetServer, ServesTheStartPageWithThePolicy) {
  const AssetServer server(client_files(), "default-src 'self'");
  // The root, a path with a query and fragment, and a percent-encoded path must all resolve to
  // index.html.
  for (const char* path : {"/", "/index.html", "/index.html?from=link#top", "/%69ndex.html"}) {
    const auto response = server.serve(path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(header(response, "Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ(response.body, *decompress(*server.find("index.html")));
  }
}

TEST(AssetServer, AnUnknownPathIsAClearNotFound) {
  const AssetServer server(client_files(), "default-src 'self'");
  // "/../index.html" must not climb to the start page; it is a 404 like an unknown file or a bare
  // directory.
  for (const char* path : {"/nothing-here.js", "/assets/", "/../index.html"}) {
    const auto response = server.serve(path);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_EQ(header(response, "Content-Security-Policy"), "default-src 'self'");
    const std::string body(response.body.begin(), response.body.end());
    EXPECT_TRUE(body.starts_with("Not found: /")) << body;
  }
}

TEST(AssetServer, ADamagedFileIsAnErrorNotGarbage) {
  static constexpr std::uint8_t kJunk[] = {1, 2, 3, 4, 5};
  // These bytes are not valid compressed data, so the server must answer 500 instead of sending
  // them.
  const EmbeddedFile files[] = {{"app.js", kJunk, sizeof kJunk, 100}};
  const AssetServer server(files, "p");
  EXPECT_EQ(server.serve("/app.js").status, 500);
}

TEST(ContentType, FollowsTheExtension) {
  EXPECT_EQ(content_type_for("assets/index-1a2b.js"), "text/javascript; charset=utf-8");
  // ".CSS" shows the extension is matched regardless of case; an unknown extension falls back to
  // octet-stream.
  EXPECT_EQ(content_type_for("assets/index-1a2b.CSS"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("icon.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("icon-192.png"), "image/png");
  EXPECT_EQ(content_type_for("manifest.webmanifest"), "application/manifest+json");
  EXPECT_EQ(content_type_for(".well-known/apple-app-site-association"), "application/json");
  EXPECT_EQ(content_type_for("blob.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace tawindo::assets

/*
 * Checks DpapiSecretStore, which keeps one sealed file per user id in the folder it is given.
 * Reading an absent id answers an empty value, saving creates or replaces the file, and removing
 * an absent id is no fault. The fixture gives each test a per-process folder under the system temp
 * directory and deletes its parent afterwards, so runs in different processes don't meet and no
 * file outlives a test. The tests also fix the file name chat-keys-<id>.dpapi and require that the
 * plain secret never appears in the file. A file moved under another id's name, or a damaged one,
 * must fail to read, and bad ids are refused before any file is touched.
 */
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
// clang-format on

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/windows/dpapi_secret_store.h"

namespace tawindo::platform::windows {
namespace {

class DpapiStore : public testing::Test {
 protected:
  void SetUp() override {
    // The store's folder is a "chat" child that does not exist yet, so the store itself has to
    // create it on the first save; TearDown removes the parent to clear it all.
    folder_ = std::filesystem::temp_directory_path() /
              ("tawindo-secrets-" + std::to_string(GetCurrentProcessId())) / "chat";
  }
  void TearDown() override { std::filesystem::remove_all(folder_.parent_path()); }
  // Reads the whole file as raw bytes; binary mode keeps every byte value, so the search for the
  // plain secret sees exactly what was stored.
  static std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path folder_;
};

constexpr char kSecret[] = "q2B7KFGiuy02uDEorbkvZl7mVMQtPUU5Uom6HBVaCPHl";

TEST_F(DpapiStore, KeepsReplacesAndForgetsEachUsersSecret) {
  DpapiSecretStore store(folder_);
  auto none = store.read("u-1");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(none.value(), std::nullopt);

  // The folder is made on the first save.
  ASSERT_EQ(store.save("u-1", kSecret), std::nullopt);
  ASSERT_EQ(store.save("u_2", "b3RoZXI="), std::nullopt);
  EXPECT_EQ(store.read("u-1").value(), std::optional<std::string>(kSecret));
  ASSERT_EQ(store.save("u-1", "bmV3ZXI="), std::nullopt);
  EXPECT_EQ(store.read("u-1").value(), std::optional<std::string>("bmV3ZXI="));
  EXPECT_EQ(store.read("u_2").value(), std::optional<std::string>("b3RoZXI="));

  ASSERT_EQ(store.remove("u-1"), std::nullopt);
  EXPECT_EQ(store.read("u-1").value(), std::nullopt);
  EXPECT_EQ(store.remove("u-1"), std::nullopt);  // forgetting twice is no fault
  EXPECT_EQ(store.read("u_2").value(), std::optional<std::string>("b3RoZXI="));
}

TEST_F(DpapiStore, TheFileIsSealedAndCannotStandInForAnotherUser) {
  DpapiSecretStore store(folder_);
  // After a single save exactly one file may exist; its extension shows that no temporary name is
  // left, and its bytes must not hold the secret in the clear.
  ASSERT_EQ(store.save("alice", kSecret), std::nullopt);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".dpapi");  // nothing half-written is left behind
    EXPECT_EQ(contents(entry.path()).find(kSecret), std::string::npos);
  }
  EXPECT_EQ(files, 1u);

  // Alice's file copied over Bob's is refused, not read as his.
  std::filesystem::copy_file(folder_ / "chat-keys-alice.dpapi", folder_ / "chat-keys-bob.dpapi");
  // A sealed file is bound to the id it was saved for, so reading it under another id must fail,
  // and the error text must not leak the secret.
  const auto swapped = store.read("bob");
  ASSERT_FALSE(swapped.ok());
  EXPECT_TRUE(swapped.error().starts_with("the secret store could not read the chat keys: "))
      << swapped.error();
  EXPECT_EQ(swapped.error().find(kSecret), std::string::npos);

  // So is a damaged one.
  std::ofstream(folder_ / "chat-keys-carol.dpapi", std::ios::binary) << "not sealed";
  EXPECT_FALSE(store.read("carol").ok());
}

TEST_F(DpapiStore, OnlyPlainIdsNameAFile) {
  DpapiSecretStore store(folder_);
  // These ids hold an empty value, a parent step, a space, a drive prefix, a slash or 129
  // characters; all three calls must refuse each one, and since no save succeeded the folder must
  // never have been created.
  for (const std::string& id :
       std::vector<std::string>{"", "../outside", "a b", "C:\\x", "x/y", std::string(129, 'a')}) {
    EXPECT_FALSE(store.read(id).ok()) << id;
    EXPECT_NE(store.save(id, kSecret), std::nullopt) << id;
    EXPECT_NE(store.remove(id), std::nullopt) << id;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_));
  // A device name is only a name here.
  ASSERT_EQ(store.save("CON", kSecret), std::nullopt);
  EXPECT_EQ(store.read("CON").value(), std::optional<std::string>(kSecret));
}

}  // namespace
}  // namespace tawindo::platform::windows

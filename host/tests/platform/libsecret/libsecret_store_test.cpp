#include "platform/libsecret/libsecret_store.h"

#include <gtest/gtest.h>

#include "commands/chat_secret.h"

// Each test runs in its own session bus, set up by with_secret_service.sh: an unlocked
// GNOME Keyring, a keyring daemon without any keyring, or no bus at all.
namespace tawindo::platform {
namespace {

TEST(LibsecretStoreWithKeyring, KeepsReplacesAndForgetsOneSecretPerUser) {
  LibsecretStore store;
  ASSERT_EQ(store.read("u1").value(), std::nullopt);
  ASSERT_EQ(store.save("u1", "c2VjcmV0LTE="), std::nullopt);
  ASSERT_EQ(store.save("u2", "c2VjcmV0LTI="), std::nullopt);
  EXPECT_EQ(store.read("u1").value(), "c2VjcmV0LTE=");
  // Saving again replaces the item rather than adding a second one that a read might pick.
  ASSERT_EQ(store.save("u1", "bmV3LXNlY3JldA=="), std::nullopt);
  EXPECT_EQ(store.read("u1").value(), "bmV3LXNlY3JldA==");
  EXPECT_EQ(store.remove("u1"), std::nullopt);
  EXPECT_EQ(store.read("u1").value(), std::nullopt);
  EXPECT_EQ(store.read("u2").value(), "c2VjcmV0LTI=");
  // Forgetting what is not kept is no fault.
  EXPECT_EQ(store.remove("u1"), std::nullopt);
}

// A service with no keyring yet: nothing is created (that would ask for a new password), and the
// page is told to protect the ring itself.
TEST(LibsecretStoreWithoutKeyring, AnswersNotAvailableInsteadOfCreatingOne) {
  LibsecretStore store;
  EXPECT_EQ(store.save("u1", "c2VjcmV0"), commands::kNoSecretStore);
  EXPECT_EQ(store.read("u1").value(), std::nullopt);
}

TEST(LibsecretStoreWithoutBus, AnswersNotAvailable) {
  LibsecretStore store;
  EXPECT_EQ(store.read("u1").error(), commands::kNoSecretStore);
  EXPECT_EQ(store.save("u1", "c2VjcmV0"), commands::kNoSecretStore);
  EXPECT_EQ(store.remove("u1"), commands::kNoSecretStore);
}

}  // namespace
}  // namespace tawindo::platform

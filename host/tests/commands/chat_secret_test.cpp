#include "commands/chat_secret.h"

#include <gtest/gtest.h>

#include <map>

namespace tawindo::commands {
namespace {

TEST(ChatSecretArguments, TakesOnlyPlainUserIdsAndBase64Secrets) {
  // One character over kLongestSecretUserId, so it hits the upper bound of the id rule.
  const std::string long_id(kLongestSecretUserId + 1, 'a');
  const std::string id_rule = " must be 1 to 128 letters, digits, hyphens or underscores";
  const std::string secret_rule =
      "the argument secret of chat_secret_save must be base64 text of 1 to 4096 characters";
  // Every case must fail, and the message names the argument and the command. Ids are refused when
  // empty, too long, or holding a slash, space, newline or non-ASCII letter. Secrets are refused
  // when empty, not base64 or too long.
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {Json::array(), "the arguments of chat_secret_save must be an object of named values"},
      {{{"secret", "AAAA"}}, "the argument userId of chat_secret_save is missing"},
      {{{"userId", 7}, {"secret", "AAAA"}},
       "the argument userId of chat_secret_save must be a text"},
      {{{"userId", ""}, {"secret", "AAAA"}}, "the argument userId of chat_secret_save" + id_rule},
      {{{"userId", long_id}, {"secret", "AAAA"}},
       "the argument userId of chat_secret_save" + id_rule},
      // Ids name the stored item: nothing that could reach another item or another attribute.
      {{{"userId", "../u1"}, {"secret", "AAAA"}},
       "the argument userId of chat_secret_save" + id_rule},
      {{{"userId", "u1 u2"}, {"secret", "AAAA"}},
       "the argument userId of chat_secret_save" + id_rule},
      {{{"userId", "u1\n"}, {"secret", "AAAA"}},
       "the argument userId of chat_secret_save" + id_rule},
      {{{"userId", "ü1"}, {"secret", "AAAA"}}, "the argument userId of chat_secret_save" + id_rule},
      {{{"userId", "u1"}}, "the argument secret of chat_secret_save is missing"},
      {{{"userId", "u1"}, {"secret", nullptr}},
       "the argument secret of chat_secret_save must be a text"},
      {{{"userId", "u1"}, {"secret", ""}}, secret_rule},
      {{{"userId", "u1"}, {"secret", "not base64!"}}, secret_rule},
      {{{"userId", "u1"}, {"secret", std::string(kLongestSecret + 4, 'A')}}, secret_rule},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_chat_secret_save(c.args);
    ASSERT_FALSE(parsed.ok()) << c.args.dump();
    EXPECT_EQ(parsed.error(), c.error) << c.args.dump();
  }

  // A UUID-shaped id passes because hyphens are allowed, and the secret is kept as the base64 text
  // given, not decoded.
  const auto saved = parse_chat_secret_save(
      {{"userId", "3f6c1a2e-9b7d-4c1e-8f00-0a1b2c3d4e5f"}, {"secret", "c2VjcmV0"}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value().secret, "c2VjcmV0");
  EXPECT_EQ(parse_chat_secret_read({{"userId", "user_42"}}).value().user_id, "user_42");
  // delete applies the same id rule as save, so a slash is refused.
  EXPECT_EQ(parse_chat_secret_delete({{"userId", "a/b"}}).error(),
            "the argument userId of chat_secret_delete" + id_rule);
  EXPECT_EQ(parse_chat_secret_read(Json::object()).error(),
            "the argument userId of chat_secret_read is missing");
}

TEST(ChatSecretArguments, NeverQuoteTheSecretBack) {
  // The value fails the base64 rule, and the error must not contain any part of it.
  const auto parsed = parse_chat_secret_save({{"userId", "u1"}, {"secret", "s3cr3t-value?"}});
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().find("s3cr3t"), std::string::npos);
}

// A store in memory, one secret per user, as the commands see any back end.
struct MemorySecrets final : SecretStore {
  // An absent id is an empty optional inside a successful Outcome, which chat_secret_read answers
  // as null.
  Outcome<std::optional<std::string>> read(const std::string& id) override {
    const auto found = kept.find(id);
    if (found == kept.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  // An empty optional means no error; the test expects true after each save.
  std::optional<std::string> save(const std::string& id, const std::string& secret) override {
    kept[id] = secret;
    return std::nullopt;
  }
  std::optional<std::string> remove(const std::string& id) override {
    // Erasing an absent id does nothing, so deleting u1 a second time still answers true.
    kept.erase(id);
    return std::nullopt;
  }
  std::map<std::string, std::string> kept;
};

TEST(ChatSecretCommands, KeepOneSecretPerUserAndAnswerNullWhenNoneIsKept) {
  MemorySecrets store;
  // Reading before any save answers null, not an error.
  EXPECT_EQ(chat_secret_read({"u1"}, store).value(), Json(nullptr));
  EXPECT_EQ(chat_secret_save({"u1", "AAAA"}, store).value(), Json(true));
  EXPECT_EQ(chat_secret_save({"u2", "BBBB"}, store).value(), Json(true));
  // A second save for u1 replaces its secret, and deleting u1 leaves u2's secret in place.
  EXPECT_EQ(chat_secret_save({"u1", "CCCC"}, store).value(), Json(true));
  EXPECT_EQ(chat_secret_read({"u1"}, store).value(), Json("CCCC"));
  EXPECT_EQ(chat_secret_delete({"u1"}, store).value(), Json(true));
  EXPECT_EQ(chat_secret_read({"u1"}, store).value(), Json(nullptr));
  EXPECT_EQ(chat_secret_read({"u2"}, store).value(), Json("BBBB"));
  EXPECT_EQ(chat_secret_delete({"u1"}, store).value(), Json(true));
}

// The page recognises this one text and protects the ring itself instead.
TEST(ChatSecretCommands, AnswerNotAvailableWhereThereIsNoSecretStore) {
  NoSecretStore none;
  // All three commands give the same kNoSecretStore error.
  EXPECT_EQ(chat_secret_read({"u1"}, none).error(), kNoSecretStore);
  EXPECT_EQ(chat_secret_save({"u1", "AAAA"}, none).error(), kNoSecretStore);
  EXPECT_EQ(chat_secret_delete({"u1"}, none).error(), kNoSecretStore);
}

}  // namespace
}  // namespace tawindo::commands

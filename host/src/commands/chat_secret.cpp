/*
 * Checks the arguments of the three chat-secret commands and runs them against a SecretStore. The
 * parsers accept only a short user id made of a strict character set, and saving also needs a
 * nonempty base64 secret within kLongestSecret. The run functions turn store errors into failed
 * results and successes into JSON values.
 */
#include "commands/chat_secret.h"

#include "commands/arguments.h"
#include "commands/base64.h"

namespace tawindo::commands {
namespace {

bool is_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

Outcome<std::string> user_id_of(const std::string& command, const Json& args) {
  using Result = Outcome<std::string>;
  const Arguments arguments(command, args);
  // The shape is checked first, so a non-object gets that message rather than "userId is missing".
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  auto id = arguments.text("userId");
  if (!id) return id;
  const std::string& text = id.value();
  // Empty ids fail. The allowed characters are all single-byte, so the byte count equals the
  // character count.
  bool plain = !text.empty() && text.size() <= kLongestSecretUserId;
  for (const char c : text) plain = plain && is_id_character(c);
  if (!plain) {
    return Result::failure("the argument userId of " + command + " must be 1 to " +
                           std::to_string(kLongestSecretUserId) +
                           " letters, digits, hyphens or underscores");
  }
  return id;
}

Outcome<ChatSecretRequest> parse_user_only(const std::string& command, const Json& args) {
  auto id = user_id_of(command, args);
  if (!id) return Outcome<ChatSecretRequest>::failure(id.error());
  return ChatSecretRequest{std::move(id.value())};
}

}  // namespace

Outcome<ChatSecretRequest> parse_chat_secret_read(const Json& args) {
  return parse_user_only("chat_secret_read", args);
}

Outcome<ChatSecretRequest> parse_chat_secret_delete(const Json& args) {
  return parse_user_only("chat_secret_delete", args);
}

Outcome<ChatSecretSaveRequest> parse_chat_secret_save(const Json& args) {
  using Result = Outcome<ChatSecretSaveRequest>;
  const std::string command = "chat_secret_save";
  auto id = user_id_of(command, args);
  if (!id) return Result::failure(id.error());
  auto secret = Arguments(command, args).text("secret");
  if (!secret) return Result::failure(secret.error());
  // Never quoted back: the text is a secret.
  const std::string& text = secret.value();
  // The decoded bytes are thrown away; decoding only proves the text is valid. The error leaves
  // out the decoder's message because that would quote a character of the secret.
  if (text.empty() || text.size() > kLongestSecret || !decode_base64(text)) {
    return Result::failure("the argument secret of " + command + " must be base64 text of 1 to " +
                           std::to_string(kLongestSecret) + " characters");
  }
  return ChatSecretSaveRequest{std::move(id.value()), std::move(secret.value())};
}

CommandResult chat_secret_read(const ChatSecretRequest& request, SecretStore& store) {
  auto secret = store.read(request.user_id);
  if (!secret) return fail(secret.error());
  // A store error fails the command, while "nothing kept" is an ordinary null answer.
  if (!secret.value()) return Json(nullptr);
  return Json(std::move(*secret.value()));
}

CommandResult chat_secret_save(const ChatSecretSaveRequest& request, SecretStore& store) {
  // The store signals failure by returning error text and success by returning nothing.
  if (auto error = store.save(request.user_id, request.secret)) return fail(*error);
  return Json(true);
}

CommandResult chat_secret_delete(const ChatSecretRequest& request, SecretStore& store) {
  if (auto error = store.remove(request.user_id)) return fail(*error);
  return Json(true);
}

}  // namespace tawindo::commands

/*
 * Saves base64 data to a file the user picks: the data is decoded first, then the save dialog is
 * shown, then FileWriter writes the bytes to the chosen path.
 */
#include "commands/save_file.h"

#include "commands/arguments.h"

namespace tawindo::commands {

Outcome<SaveFileRequest> parse_save_file(const Json& args) {
  using Result = Outcome<SaveFileRequest>;
  const Arguments arguments("save_file", args);
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  auto name = arguments.text("name");
  if (!name) return Result::failure(name.error());
  auto data = arguments.text("data");
  if (!data) return Result::failure(data.error());
  return SaveFileRequest{std::move(name.value()), std::move(data.value())};
}

CommandResult save_file(const SaveFileRequest& request, SaveDialog& dialog, FileWriter& writer) {
  // Decoding before the dialog means bad data fails without asking the user anything.
  auto payload = decode_base64(request.data);
  if (!payload) return fail(payload.error());
  const auto chosen = dialog.choose(request.name);
  // Cancelling is not a failure: nothing is written and the page gets false.
  if (!chosen) return Json(false);
  if (!chosen->ok()) return fail(chosen->error());
  if (auto error = writer.write_file(chosen->value(), payload.value())) return fail(*error);
  return Json(true);
}

}  // namespace tawindo::commands

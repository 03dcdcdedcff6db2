/*
 * Declares the POSIX writer that puts a whole byte buffer into a file at a path.
 */
#pragma once

#include "commands/save_file.h"

namespace tawindo::platform {

class PosixFileWriter final : public commands::FileWriter {
 public:
  std::optional<std::string> write_file(const std::string& path,
                                        const commands::Bytes& bytes) override;
};

}  // namespace tawindo::platform

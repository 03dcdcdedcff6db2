/*
 * Tests save_file with a scripted dialog and the real POSIX file writer in a fresh temporary
 * folder. save_file decodes the base64 data before asking the dialog for a place, using the
 * suggested name. It answers false if the choice was cancelled and otherwise writes the bytes
 * there, replacing any earlier file. Failures come back as the system's or the dialog's own text.
 */
#include "commands/save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/posix_file_writer.h"

namespace tawindo::commands {
namespace {

namespace fs = std::filesystem;

// choose records each suggested name and returns answer. Left unset, answer stays an empty
// optional, which save_file treats as a cancelled dialog.
class ScriptedDialog : public SaveDialog {
 public:
  std::optional<Outcome<std::string>> answer;
  std::vector<std::string> asked;
  std::optional<Outcome<std::string>> choose(const std::string& suggested_name) override {
    asked.push_back(suggested_name);
    return answer;
  }
};

class SaveFile : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the process id and the test name to keep runs apart, and the folder
    // is recreated empty.
    folder_ =
        fs::temp_directory_path() / ("tawindo-save-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
  ScriptedDialog dialog_;
  platform::PosixFileWriter writer_;
};

TEST_F(SaveFile, WritesTheBytesWhereTheUserChose) {
  const fs::path target = folder_ / "report.csv";
  dialog_.answer = Outcome<std::string>(target.string());
  EXPECT_EQ(save_file({"report.csv", "YSxiCjEsMgo="}, dialog_, writer_).value(), Json(true));
  EXPECT_EQ(dialog_.asked, std::vector<std::string>{"report.csv"});
  EXPECT_EQ(contents(target), "a,b\n1,2\n");
}

// Shorter content fully replaces longer content, and empty data still leaves an existing zero-byte
// file.
TEST_F(SaveFile, ReplacesAnExistingFileAndWritesEmptyData) {
  const fs::path target = folder_ / "old.txt";
  std::ofstream(target) << "a much longer earlier content";
  dialog_.answer = Outcome<std::string>(target.string());
  EXPECT_EQ(save_file({"old.txt", "bmV3"}, dialog_, writer_).value(), Json(true));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(save_file({"old.txt", ""}, dialog_, writer_).value(), Json(true));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(SaveFile, ACancelledDialogAnswersFalseAndWritesNothing) {
  // No answer was scripted, so the dialog counts as cancelled.
  EXPECT_EQ(save_file({"receipt.pdf", "AAAA"}, dialog_, writer_).value(), Json(false));
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SaveFile, FailuresAreTheSystemsDescription) {
  // A path whose parent folder does not exist fails with the system's description.
  dialog_.answer = Outcome<std::string>((folder_ / "missing" / "x.txt").string());
  EXPECT_EQ(save_file({"x.txt", "AAAA"}, dialog_, writer_).error(),
            "No such file or directory (os error 2)");
  dialog_.answer = Outcome<std::string>(folder_.string());
  EXPECT_EQ(save_file({"x.txt", "AAAA"}, dialog_, writer_).error(), "Is a directory (os error 21)");
  // A failure from the dialog is passed through unchanged.
  dialog_.answer = Outcome<std::string>::failure("the chosen place is not a file on this computer");
  EXPECT_EQ(save_file({"x.txt", "AAAA"}, dialog_, writer_).error(),
            "the chosen place is not a file on this computer");
}

TEST_F(SaveFile, MalformedDataFailsBeforeTheDialogOpens) {
  // A '=' before the end of the data is invalid, and the error stops the call before the dialog is
  // asked.
  EXPECT_EQ(save_file({"x.txt", "AA=A"}, dialog_, writer_).error(),
            "invalid base64 character \"=\" at offset 2");
  EXPECT_TRUE(dialog_.asked.empty());
}

}  // namespace
}  // namespace tawindo::commands

/*
 * Tests the sales journal commands against a real PosixJournalFile in a fresh temporary folder.
 * Arguments are parsed and checked first: each record must be one line of text holding a JSON
 * object within kLargestJournalRecord. sales_journal_append adds one record as a line,
 * sales_journal_read returns the lines as texts in order, and sales_journal_rewrite replaces the
 * whole file. The tests also check file modes, recovery after a torn append, and a folder that
 * cannot be made.
 */
#include "commands/sales_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/posix/posix_journal_file.h"

namespace tawindo::commands {
namespace {

namespace fs = std::filesystem;

class SalesJournal : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the process id and the test name, so concurrent runs do not share
    // files, and anything left from an earlier run is removed.
    root_ =
        fs::temp_directory_path() / ("tawindo-journal-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // A folder whose parents do not exist yet, as on a first run.
    file_ = std::make_unique<platform::PosixJournalFile>(
        (root_ / "share" / "com.tawindo.desktop").string(), "sales-journal.jsonl");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string contents() {
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Returns the error text as Json, so a failed append shows its reason in the comparison.
  Json append(const std::string& record) {
    auto request = parse_sales_journal_append({{"record", record}});
    EXPECT_TRUE(request.ok());
    auto answer = sales_journal_append(request.value(), *file_);
    return answer.ok() ? answer.value() : Json(answer.error());
  }

  const std::string& path() const { return file_->path(); }

  fs::path root_;
  std::unique_ptr<platform::PosixJournalFile> file_;
};

TEST(SalesJournalArguments, RefusesWhatCouldNotBeReadBackAsOneRecord) {
  // The wrapper characters push the record past the limit; the expected error states the limit as
  // 262144 bytes.
  const std::string big = "{\"a\":\"" + std::string(kLargestJournalRecord, 'x') + "\"}";
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {Json::object(), "the argument record of sales_journal_append is missing"},
      {{{"record", 12}}, "the argument record of sales_journal_append must be a text"},
      // A line end would split the record in two.
      {{{"record", "{\"a\":1}\n{\"b\":2}"}},
       "the argument record of sales_journal_append must be one line"},
      {{{"record", "[1,2]"}}, "the argument record of sales_journal_append must be a JSON object"},
      {{{"record", "{\"a\":"}},
       "the argument record of sales_journal_append must be a JSON object"},
      {{{"record", big}},
       "the argument record of sales_journal_append must be at most 262144 bytes"},
      {Json::array(), "the arguments of sales_journal_append must be an object of named values"},
  };
  for (const auto& item : cases) {
    const auto parsed = parse_sales_journal_append(item.args);
    ASSERT_FALSE(parsed.ok()) << item.args.dump().substr(0, 60);
    EXPECT_EQ(parsed.error(), item.error);
  }
  EXPECT_EQ(parse_sales_journal_rewrite(Json::object()).error(),
            "the argument records of sales_journal_rewrite is missing");
  EXPECT_EQ(parse_sales_journal_rewrite({{"records", {"{}", 3}}}).error(),
            "the argument records of sales_journal_rewrite must be a list of texts");
  // A carriage return also counts as a line break.
  EXPECT_EQ(parse_sales_journal_rewrite({{"records", {"{}", "{\r}"}}}).error(),
            "each record of sales_journal_rewrite must be one line");
}

TEST_F(SalesJournal, AppendsRecordsAndReadsThemBackInOrder) {
  // Reading before anything was written gives an empty list.
  EXPECT_EQ(sales_journal_read(*file_).value(), Json::array());
  EXPECT_EQ(append(R"({"sale":{"key":"a"}})"), Json(true));
  EXPECT_EQ(append(R"({"posted":"a"})"), Json(true));
  EXPECT_EQ(sales_journal_read(*file_).value(),
            Json::array({R"({"sale":{"key":"a"}})", R"({"posted":"a"})"}));
  // The records say what was sold and to whom: only the user may read them.
  struct stat info {};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root_ / "share" / "com.tawindo.desktop").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SalesJournal, ARecordAfterATornOneStandsOnItsOwnLine) {
  ASSERT_EQ(append(R"({"sale":{"key":"a"}})"), Json(true));
  // A crash in the middle of the next append left half a record without its line end.
  std::ofstream(path(), std::ios::app) << R"({"sale":{"ke)";
  // The append first ends the torn line, so the new record starts on its own line.
  EXPECT_EQ(append(R"({"sale":{"key":"b"}})"), Json(true));
  EXPECT_EQ(sales_journal_read(*file_).value(),
            Json::array({R"({"sale":{"key":"a"}})", R"({"sale":{"ke)", R"({"sale":{"key":"b"}})"}));
}

TEST_F(SalesJournal, RewriteReplacesTheWholeJournal) {
  ASSERT_EQ(append(R"({"sale":{"key":"a"}})"), Json(true));
  ASSERT_EQ(append(R"({"posted":"a"})"), Json(true));
  auto request = parse_sales_journal_rewrite({{"records", {R"({"sale":{"key":"b"}})"}}});
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(sales_journal_rewrite(request.value(), *file_).value(), Json(true));
  EXPECT_EQ(contents(), "{\"sale\":{\"key\":\"b\"}}\n");
  // No ".new" file is left next to the journal after a rewrite.
  EXPECT_FALSE(fs::exists(path() + ".new"));
  // An empty list of records leaves an empty journal.
  EXPECT_EQ(sales_journal_rewrite({}, *file_).value(), Json(true));
  EXPECT_EQ(sales_journal_read(*file_).value(), Json::array());
}

TEST_F(SalesJournal, AFolderThatCannotBeMadeIsAnError) {
  fs::create_directories(root_);
  // A plain file where a parent folder should be makes folder creation fail.
  std::ofstream(root_ / "share") << "a file where the folder should be";
  // Builds the request directly, since only the append step is under test.
  const auto answer = sales_journal_append({R"({"sale":{}})"}, *file_);
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find("(os error 20)"), std::string::npos) << answer.error();
}

}  // namespace
}  // namespace tawindo::commands

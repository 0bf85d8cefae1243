// The existence test of line files: wildcard search, first match, folders and last-write times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/LineFile.h"
#include "support/FaultyFileSystem.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

void MakeFolder(const test::TempDir& dir, const char* name) {
  ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
}

void MakeLink(const test::TempDir& dir, const char* target, const char* name) {
  ASSERT_EQ(symlink(target, dir.File(name).c_str()), 0);
}

using test::ExistsCase;
using test::Files;

std::vector<ExistsCase> ExistsCases() {
  return {
      {"File", Files({"a.skv"}), "a.skv", true},
      {"Missing", Files({"a.skv"}), "b.skv", false},
      {"MissingFolder", Files({}), "none/a.skv", false},
      {"FileInASubfolder",
       [](const test::TempDir& d) {
         MakeFolder(d, "sub");
         d.Write("sub/a.skv", "x");
       },
       "sub/a.skv", true},
      {"Folder", [](const test::TempDir& d) { MakeFolder(d, "a.skv"); }, "a.skv", false},
      {"NameEndingInSlash", Files({"a.skv"}), "a.skv/", false},
      {"StarMatchesAFile", Files({"list.skv", "other.txt"}), "*.skv", true},
      {"StarMatchesNothing", Files({"list.skv"}), "*.csv", false},
      {"StarInEmptyFolder", Files({}), "*", false},
      {"QuestionMarkIsOneByte", Files({"ab.skv"}), "a?.skv", true},
      {"QuestionMarkNeedsAByte", Files({"ab.skv"}), "a??.skv", false},
      {"StarMatchesEmptyRun", Files({"a.skv"}), "a*.skv", true},
      {"CaseCounts", Files({"A.SKV"}), "*.skv", false},
      {"HiddenNamesMatch", Files({".hidden.skv"}), "*.skv", true},
      {"BracketsAreLiteral", Files({"list[1].skv"}), "list[1]*", true},
      // The first match is the least name in byte order, whatever the folder's own order.
      {"FirstMatchAFolder",
       [](const test::TempDir& d) {
         d.Write("b.skv", "x");
         MakeFolder(d, "a.skv");
       },
       "?.skv", false},
      {"FirstMatchAFile",
       [](const test::TempDir& d) {
         MakeFolder(d, "b.skv");
         d.Write("a.skv", "x");
       },
       "*.skv", true},
      {"UpperCaseSortsFirst",
       [](const test::TempDir& d) {
         d.Write("a.skv", "x");
         MakeFolder(d, "B.skv");
       },
       "*.skv", false},
      {"LinkToAFile",
       [](const test::TempDir& d) {
         d.Write("real.skv", "x");
         MakeLink(d, "real.skv", "link.skv");
       },
       "link.skv", true},
      {"DanglingLink", [](const test::TempDir& d) { MakeLink(d, "gone.skv", "link.skv"); },
       "link.skv", false},
      {"LinkToAFolder",
       [](const test::TempDir& d) {
         MakeFolder(d, "real");
         MakeLink(d, "real", "link.skv");
       },
       "l*", false},
  };
}

class ExistsTest : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ExistsTest, AnswersForTheFirstMatch) {
  test::TempDir dir;
  GetParam().layout(dir);
  EXPECT_EQ(TLineFile::IsExistingFile(dir.File(GetParam().query)), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExistsTest, ::testing::ValuesIn(ExistsCases()), test::ByLabel());

// The folder's own order: the names readdir gives, "." and ".." left out.
std::vector<std::string> ListedOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// The first match is the least name even where the folder lists another match first. The
// folder's own order depends on the file system (creation order, its reverse, a hash), so the
// layout is tried in both creation orders and with other names until the folder lists a name
// other than the least first; the least name and the others are of opposite kinds.
class FirstMatchOrder : public ::testing::TestWithParam<bool> {};

TEST_P(FirstMatchOrder, IsTheLeastNameNotTheFoldersFirstEntry) {
  const bool least_is_file = GetParam();
  test::TempDir dir;
  for (int attempt = 0; attempt < 26; ++attempt) {
    const std::string sub = "try" + std::to_string(attempt);
    const std::string folder = dir.File(sub);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string prefix(1, static_cast<char>('a' + attempt));
    const auto make = [&](int k, bool file) {
      const std::string name = sub + "/" + prefix + std::to_string(k) + ".skv";
      if (file) {
        dir.Write(name, "x");
      } else {
        ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
      }
    };
    const bool least_first = attempt % 2 == 0;
    if (least_first) make(0, least_is_file);
    for (int k = 1; k < 8; ++k) make(k, !least_is_file);
    if (!least_first) make(0, least_is_file);
    const std::vector<std::string> listed = ListedOrder(folder);
    ASSERT_EQ(listed.size(), 8u);
    if (listed.front() == prefix + "0.skv") continue;
    EXPECT_EQ(TLineFile::IsExistingFile(folder + "/*.skv"), least_is_file) << listed.front();
    return;
  }
  FAIL() << "every layout listed its least name first";
}

INSTANTIATE_TEST_SUITE_P(LeastName, FirstMatchOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AFile" : "AFolder"; });

// A local time, as the packed date of 1980 to 2107 sees it.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

struct TimeCase {
  const char* label;
  time_t written;
  bool exists;
};

TEST(ExistsTimeTest, LastWriteTimeMustFitThePackedDate) {
  const TimeCase cases[] = {
      {"Epoch", 0, false},
      {"LastSecondOf1979", LocalTime(1979, 12, 31, 23, 59, 59), false},
      {"FirstSecondOf1980", LocalTime(1980, 1, 1, 0, 0, 0), true},
      {"Now", time(nullptr), true},
      {"LastSecondOf2107", LocalTime(2107, 12, 31, 23, 59, 59), true},
      {"FirstSecondOf2108", LocalTime(2108, 1, 1, 0, 0, 0), false},
  };
  test::TempDir dir;
  const std::string path = dir.Write("dated.skv", "x");
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const timespec times[2] = {{c.written, 0}, {c.written, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(TLineFile::IsExistingFile(path), c.exists);
    EXPECT_EQ(TLineFile::IsExistingFile(dir.File("dated*")), c.exists);
  }
}

// Any failing look at the disk is a "no", never a failure.
TEST(ExistsFailureTest, FailingSearchOrStatusIsFalse) {
  test::TempDir dir;
  dir.Write("a.skv", "x");
  TFaultyFileSystem faulty;
  EXPECT_TRUE(TLineFile::IsExistingFile(dir.File("*.skv"), &faulty));
  faulty.Reset();
  faulty.FailAt(FsCall::kStat, 1, EACCES);  // the folder's listing
  EXPECT_FALSE(TLineFile::IsExistingFile(dir.File("*.skv"), &faulty));
  faulty.Reset();
  faulty.FailAt(FsCall::kStat, 2, EIO);  // the status of the first match
  EXPECT_FALSE(TLineFile::IsExistingFile(dir.File("*.skv"), &faulty));
  faulty.Reset();
  faulty.FailAt(FsCall::kStat, 1, EIO);
  EXPECT_FALSE(TLineFile::IsExistingFile(dir.File("a.skv"), &faulty));
  EXPECT_FALSE(TLineFile::IsExistingFile(""));
  EXPECT_FALSE(TLineFile::IsExistingFile(std::string("a\0b", 3)));
}

// A name without a folder is searched in the current folder.
TEST(ExistsPlaceTest, NameWithoutFolderIsInTheCurrentFolder) {
  test::TempDir dir;
  dir.Write("here.skv", "x");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  const bool plain = TLineFile::IsExistingFile("here.skv");
  const bool pattern = TLineFile::IsExistingFile("h*");
  ASSERT_EQ(chdir(before), 0);
  EXPECT_TRUE(plain);
  EXPECT_TRUE(pattern);
}

}  // namespace
}  // namespace vindrel

// TStreamedSave writes the lines of a script as they come; the file must hold what saving one
// editor that took every append writes, wherever the blocks are cut, and its failures wait for
// Finish.
#include "core/texts/StreamedSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/FakeFileDialog.h"
#include "support/FaultyFileSystem.h"
#include "support/PlatformErrors.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using namespace std::string_literals;
using test::ReadFileBytes;

struct AppendCase {
  const char* name;
  std::vector<std::string> appended;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
  *os << c.name;
}

const AppendCase kCases[] = {
    {"Nothing", {}},
    {"PlainLines", {"echo a", "echo b", "", "last"}},
    {"BreaksInsideLines", {"a\r\nb", "c\nd", "e\rf", "g\r", "\nh", "i"}},
    {"LineEndingInCrBeforeOneStartingWithLf", {"x\r", "\ny", "\r", "\n"}},
    {"NulCutsTheBreakToo", {"p\0q"s, "r", "\0s"s, "", "t\0"s, "u"}},
    {"OnlyEmptyLines", {"", "", ""}},
};

class StreamedSaveBytes : public ::testing::TestWithParam<AppendCase> {};

TEST_P(StreamedSaveBytes, AreTheBytesOfSavingOneEditor) {
  test::TempDir dir;
  TTextLines editor;
  for (const std::string& line : GetParam().appended) editor.AppendLine(line);
  test::FakeFileDialog dialog(true, dir.File("editor.bat"));
  SaveLinesFile(dialog, editor);
  const std::string expected = ReadFileBytes(dir.File("editor.bat"));

  for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                            TStreamedSave::kDefaultBlockSize}) {
    SCOPED_TRACE(block);
    const std::string name = dir.Write("streamed.bat", "an older, longer file\r\n");
    TStreamedSave save(name, block);
    for (const std::string& line : GetParam().appended) save.AppendLine(line);
    save.Finish();
    EXPECT_EQ(ReadFileBytes(name), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamedSaveBytes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Appends of one line, or of whole lines at once (AppendWholeLines of their text with CR LF after
// each).
struct MixedAppend {
  bool at_once;
  std::vector<std::string> lines;
};

struct MixedCase {
  const char* name;
  std::vector<MixedAppend> appends;
};

void PrintTo(const MixedCase& c, std::ostream* os) {
  *os << c.name;
}

// More lines than the blocks the file is written in hold.
std::vector<std::string> MoreThanAFileBlock() {
  std::vector<std::string> lines;
  for (std::size_t bytes = 0; bytes <= TStreamedSave::kFileBlockSize; bytes += 1002) {
    lines.push_back(std::string(1000, static_cast<char>('a' + lines.size() % 26)));
  }
  return lines;
}

const MixedCase kMixedCases[] = {
    {"WholeLinesFirst", {{true, {"a", "b"}}, {false, {"c"}}}},
    {"AfterANulCutThatLeftNoBreak", {{false, {"p\0q"s}}, {true, {"a", ""}}, {false, {"c"}}}},
    {"AfterANulCutThatLeftALoneCr",
     {{false, {"x\r\0"s}}, {true, {"", "y"}}, {false, {"\nz"}}, {true, {"w"}}}},
    {"AfterALineEndingInCr", {{false, {"x\r"}}, {true, {"y"}}, {false, {"\n"}}}},
    {"AfterBreaksHeld", {{false, {"a\nb"}}, {true, {"c"}}, {false, {"d\r"}}, {true, {"e"}}}},
    {"NoLinesAtOnce", {{false, {"a\0"s}}, {true, {}}, {false, {"b"}}, {true, {}}}},
    {"MoreThanAFileBlockAtOnce",
     {{false, {"first"}},
      {true, {"small"}},
      {true, MoreThanAFileBlock()},
      {false, {"h\0"s}},
      {true, MoreThanAFileBlock()},
      {false, {"t"}},
      {true, MoreThanAFileBlock()}}},
};

class StreamedSaveMixed : public ::testing::TestWithParam<MixedCase> {};

// Whole lines at once among single appends, wherever the text held stands, copied or taken: the
// file holds what saving one editor that got each line by AppendLine writes.
TEST_P(StreamedSaveMixed, AreTheBytesOfAppendingEachLine) {
  test::TempDir dir;
  TTextLines editor;
  for (const MixedAppend& append : GetParam().appends) {
    for (const std::string& line : append.lines) editor.AppendLine(line);
  }
  test::FakeFileDialog dialog(true, dir.File("editor.bat"));
  SaveLinesFile(dialog, editor);
  const std::string expected = ReadFileBytes(dir.File("editor.bat"));

  for (const bool taking : {false, true}) {
    for (std::size_t block :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, TStreamedSave::kDefaultBlockSize}) {
      SCOPED_TRACE(block);
      SCOPED_TRACE(taking ? "TakeWholeLines" : "AppendWholeLines");
      const std::string name = dir.Write("streamed.bat", "an older, longer file\r\n");
      TStreamedSave save(name, block);
      for (const MixedAppend& append : GetParam().appends) {
        if (append.at_once) {
          std::string text;
          for (const std::string& line : append.lines) text.append(line).append("\r\n");
          if (taking) {
            save.TakeWholeLines(text);
            EXPECT_TRUE(text.empty());
          } else {
            save.AppendWholeLines(text);
          }
        } else {
          for (const std::string& line : append.lines) save.AppendLine(line);
        }
      }
      save.Finish();
      EXPECT_TRUE(ReadFileBytes(name) == expected) << "the files differ";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamedSaveMixed, ::testing::ValuesIn(kMixedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines already written are gone from the editor; ClearLines can no longer take them back. A
// line without a break is written at once, one with breaks waits for its block.
TEST(StreamedSave, HoldsOnlyTheLinesNotYetWritten) {
  test::TempDir dir;
  TStreamedSave save(dir.File("s.bat"), 8);
  save.AppendWholeLines("");  // no lines: nothing written
  save.AppendLine("a\nb");
  EXPECT_EQ(save.LineCount(), 2);
  save.ClearLines();
  EXPECT_EQ(save.LineCount(), 0);
  save.AppendLine("ab");
  EXPECT_EQ(save.LineCount(), 0);
  save.AppendLine("x\ny");
  EXPECT_EQ(save.LineCount(), 2);
  EXPECT_EQ(save.LineAt(0), "x");
  EXPECT_THROW(save.ClearLines(), std::logic_error);
  save.AppendLine("z");
  EXPECT_EQ(save.LineCount(), 0);
  save.Finish();
  EXPECT_EQ(ReadFileBytes(dir.File("s.bat")), "ab\r\nx\r\ny\r\nz\r\n");
}

struct FaultCase {
  const char* name;
  const char* target;  // in the test folder
  FsCall call;         // fails from its first call, kStat for none
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

const FaultCase kFaults[] = {
    {"FolderMissing", "no folder/s.bat", FsCall::kStat, "Invalid filename"},
    {"DiskFull", "s.bat", FsCall::kWrite, "I/O error 112"},
};

class StreamedSaveFault : public ::testing::TestWithParam<FaultCase> {};

// Every line is still taken after the save failed; Finish tells the failure, and the old file
// is left as it was, with nothing beside it.
TEST_P(StreamedSaveFault, IsHeldUntilFinish) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  const std::string old = dir.Write("s.bat", "old\r\n");
  TFaultyFileSystem faulty;
  if (c.call != FsCall::kStat) faulty.FailFrom(c.call, 1, test::kDiskFull);
  TStreamedSave save(dir.File(c.target), 16, faulty);
  for (int i = 0; i < 100; ++i) save.AppendLine("line " + std::to_string(i));
  try {
    save.Finish();
    FAIL() << "no EInOutError";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), c.message);
  }
  EXPECT_EQ(ReadFileBytes(old), "old\r\n");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A long run need not go on to its end to learn that the save failed: ThrowFailure tells it while
// the lines still come, at the latest once a few file blocks went to the writer after it.
TEST_P(StreamedSaveFault, IsToldWhileTheLinesStillCome) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  TFaultyFileSystem faulty;
  if (c.call != FsCall::kStat) faulty.FailFrom(c.call, 1, test::kDiskFull);
  TStreamedSave save(dir.File(c.target), TStreamedSave::kDefaultBlockSize, faulty);
  const std::string line(1000, 'x');
  const std::size_t most = (TWriteBehind::kWaiting + 3) * TStreamedSave::kFileBlockSize / 1002;
  std::size_t appended = 0;
  try {
    for (; appended < 10 * most; ++appended) {
      save.AppendLine(line);
      save.ThrowFailure();
    }
    FAIL() << "no EInOutError";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), c.message);
  }
  EXPECT_LE(appended, most);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamedSaveFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A line cut at a NUL leaves a text that never ends in an LF again. The lines before its last LF
// still go to the file as a block fills, so what is held stays about a block, not the script.
TEST(StreamedSave, AfterANulCutHoldsAboutABlock) {
  test::TempDir dir;
  TTextLines editor;
  TStreamedSave save(dir.File("streamed.bat"), 64);
  int most_held = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = i % 500 == 7 ? "cut\0here"s : "line " + std::to_string(i);
    editor.AppendLine(line);
    save.AppendLine(line);
    most_held = std::max(most_held, save.LineCount());
  }
  save.Finish();
  EXPECT_LE(most_held, 16);
  test::FakeFileDialog dialog(true, dir.File("editor.bat"));
  SaveLinesFile(dialog, editor);
  EXPECT_TRUE(ReadFileBytes(dir.File("streamed.bat")) == ReadFileBytes(dir.File("editor.bat")))
      << "the files differ";
}

// Without Finish nothing is saved.
TEST(StreamedSave, WithoutFinishTheOldFileStays) {
  test::TempDir dir;
  const std::string old = dir.Write("s.bat", "old\r\n");
  {
    TStreamedSave save(old, 4);
    for (int i = 0; i < 100; ++i) save.AppendLine("new line");
  }
  EXPECT_EQ(ReadFileBytes(old), "old\r\n");
}

}  // namespace
}  // namespace vindrel

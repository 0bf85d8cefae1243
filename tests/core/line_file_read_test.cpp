// Reading line files: line ends, the end-of-data byte, block boundaries, and failing reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "support/FaultyFileSystem.h"
#include "support/LineFileTestSupport.h"
#include "support/PlatformErrors.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using Lines = std::vector<std::string>;
using test::CodeOf;

struct ReadCase {
  const char* label;
  std::string bytes;
  Lines lines;
};

// Test names and failure output show the case by its label.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.label;
}

std::string LongLine(std::size_t size) {
  std::string line;
  for (std::size_t i = 0; i < size; ++i) line += static_cast<char>('a' + i % 26);
  return line;
}

// 64 KiB of lines of 99 bytes, then lines of 0 to 22 bytes, every fourth ended by a lone CR, the
// others by CR LF, then a line cut by a Ctrl-Z and lines after it. After the first 64 KiB the
// file is read ahead, and after that, in blocks of 7 bytes or fewer, lines span blocks, a CR
// ends a block with its LF starting the next, lone CRs end lines, and the Ctrl-Z ends the data.
ReadCase LongerThanSixteenBlocks() {
  ReadCase c{"LongerThanSixteenBlocks", "", {}};
  while (c.bytes.size() < TLineFile::kDefaultBlockSize) {
    const std::string line(99, static_cast<char>('a' + c.lines.size() % 26));
    c.bytes += line + "\r\n";
    c.lines.push_back(line);
  }
  for (int i = 0; i < 40; ++i) {
    std::string line;
    for (int k = 0; k < i * 5 % 23; ++k) line += static_cast<char>('a' + (i + k) % 26);
    c.bytes += line + (i % 4 == 3 ? "\r" : "\r\n");
    c.lines.push_back(line);
  }
  c.bytes +=
      "xyz\x1A"
      "after\r\nmore\r\n";
  c.lines.push_back("xyz");
  return c;
}

std::vector<ReadCase> ReadCases() {
  using namespace std::string_literals;
  return {
      {"Empty", "", {}},
      {"CrLfAfterEachLine", "a\r\nb\r\n", {"a", "b"}},
      {"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
      {"TwoLineEndsGiveEmptyLine", "a\r\n\r\n", {"a", ""}},
      {"LoneCrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
      {"LoneCrEndsLine", "a\rb", {"a", "b"}},
      {"LoneCrsAtEnd", "\r\r", {"", ""}},
      {"OnlyCrLf", "\r\n", {""}},
      {"LfIsOrdinary", "a\nb\n", {"a\nb\n"}},
      {"LfAfterCrLfIsOrdinary", "a\r\n\nb", {"a", "\nb"}},
      {"LfCrIsLfThenLineEnd", "a\n\rb", {"a\n", "b"}},
      {"CtrlZEndsData",
       "a\r\nb\x1A"
       "c\r\nd",
       {"a", "b"}},
      {"CtrlZFirst",
       "\x1A"
       "abc\r\n",
       {}},
      {"CtrlZAfterCr", "ab\r\x1A\nc", {"ab"}},
      {"CtrlZAfterCrLf", "a\r\n\x1A\r\n", {"a"}},
      {"SecondCtrlZIgnored",
       "a\x1A"
       "b\x1A",
       {"a"}},
      {"OddBytesPassUnchanged",
       "\xEF\xBB\xBFx\0\x80\xFF\t\"; \r\ny"s,
       {"\xEF\xBB\xBFx\0\x80\xFF\t\"; "s, "y"}},
      {"Line300", LongLine(300) + "\r\nz", {LongLine(300), "z"}},
      {"Line100000", "q\r" + LongLine(100000) + "\r\n", {"q", LongLine(100000)}},
      LongerThanSixteenBlocks(),
  };
}

class ReadTest : public ::testing::TestWithParam<std::tuple<ReadCase, std::size_t>> {
 protected:
  test::TempDir dir_;
};

// The ordinary read loop gives every line once, and then nothing more.
TEST_P(ReadTest, LoopYieldsTheLinesThenStaysAtEnd) {
  const auto& [c, block] = GetParam();
  const std::string path = dir_.Write("list.skv", c.bytes);
  TLineFile file(nullptr, block);
  file.OpenForReading(path);
  Lines lines;
  while (!file.AtEnd()) lines.push_back(file.ReadNextLine());
  EXPECT_EQ(lines, c.lines);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.ReadNextLine(), "");
  EXPECT_TRUE(file.AtEnd());
  file.FlushAndClose();
  EXPECT_FALSE(file.IsOpen());
}

// ReadNextLine alone, without AtEnd in between (as a first-line peek does), gives the same lines
// and empty texts after the end; AtEnd asked twice does not move the position.
TEST_P(ReadTest, ReadingWithoutOrWithRepeatedAtEndGivesSameLines) {
  const auto& [c, block] = GetParam();
  const std::string path = dir_.Write("list.skv", c.bytes);
  TLineFile file(nullptr, block);
  file.OpenForReading(path);
  std::string line = "stale";
  for (const std::string& expected : c.lines) {
    file.ReadNextLine(line);
    EXPECT_EQ(line, expected);
  }
  file.ReadNextLine(line);
  EXPECT_EQ(line, "");
  file.FlushAndClose();

  file.OpenForReading(path);  // a new open starts again at the first byte
  Lines lines;
  while (!file.AtEnd() && !file.AtEnd()) lines.push_back(file.ReadNextLine());
  EXPECT_EQ(lines, c.lines);
  file.FlushAndClose();
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReadTest,
                         ::testing::Combine(::testing::ValuesIn(ReadCases()),
                                            ::testing::Values(std::size_t{1}, std::size_t{2},
                                                              std::size_t{3}, std::size_t{4},
                                                              std::size_t{7},
                                                              TLineFile::kDefaultBlockSize)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) + "_Block" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Reads through a file system that fails chosen calls.
class ReadFailureTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  TFaultyFileSystem faulty_;
};

TEST_F(ReadFailureTest, FailingFetchInAtEndIsAtEndsFailureAndClosesTheFile) {
  const std::string path = dir_.Write("a.skv", "a\r\nb\r\n");
  faulty_.FailAt(FsCall::kRead, 1, test::kIoError);
  TLineFile file(&faulty_);
  file.OpenForReading(path);
  EXPECT_EQ(CodeOf([&] { file.AtEnd(); }), IoCodeOf(test::kIoError));
  EXPECT_FALSE(file.IsOpen());
  // Nothing of the failed file holds on: the same file can be written at once.
  TLineFile writer;
  writer.CreateForWriting(path);
  writer.FlushAndClose();
}

// A CR at the end of a block: the line is handed out, and the failing fetch of the block that
// might hold its LF fails the next step, not the line already read.
TEST_F(ReadFailureTest, LinesReadBeforeAFailingBlockStayWithTheCaller) {
  const std::string path = dir_.Write("a.skv", "ab\r\ncd\r\n");
  faulty_.FailAt(FsCall::kRead, 2, test::kIoError);
  TLineFile file(&faulty_, 3);
  file.OpenForReading(path);
  EXPECT_EQ(file.ReadNextLine(), "ab");
  EXPECT_EQ(CodeOf([&] { file.AtEnd(); }), IoCodeOf(test::kIoError));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(ReadFailureTest, FailingFetchInsideALineFailsReadNextLine) {
  const std::string path = dir_.Write("a.skv", "abcdef\r\n");
  faulty_.FailAt(FsCall::kRead, 2, test::kDiskFull);
  TLineFile file(&faulty_, 2);
  file.OpenForReading(path);
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(CodeOf([&] { file.ReadNextLine(); }), io::kSystemDiskFull);
  EXPECT_FALSE(file.IsOpen());
}

// A failing read lets the file go at once.
TEST_F(ReadFailureTest, AFailingReadReleasesTheFile) {
  const std::string path = dir_.Write("a.skv", "a\r\n");
  faulty_.FailAt(FsCall::kRead, 1, test::kIoError);
  TLineFile file(&faulty_);
  file.OpenForReading(path);
  EXPECT_EQ(CodeOf([&] { file.ReadNextLine(); }), IoCodeOf(test::kIoError));
  EXPECT_EQ(faulty_.Count(FsCall::kClose), 1);
  EXPECT_FALSE(file.IsOpen());
}

// Steps in the wrong state fail with the classic runtime's "not open" codes.
TEST_F(ReadFailureTest, StepsOfAFileNotOpenForThemFail) {
  const std::string path = dir_.Write("a.skv", "a\r\n");
  TLineFile file;
  EXPECT_EQ(CodeOf([&] { file.AtEnd(); }), 103);
  EXPECT_EQ(CodeOf([&] { file.ReadNextLine(); }), 103);
  EXPECT_EQ(CodeOf([&] { file.FlushAndClose(); }), 103);
  file.OpenForReading(path);
  EXPECT_EQ(CodeOf([&] { file.WriteNextLine("x"); }), 105);
  file.FlushAndClose();
  file.CreateForWriting(dir_.File("b.skt"));
  EXPECT_EQ(CodeOf([&] { file.AtEnd(); }), 104);
  file.FlushAndClose();
}

}  // namespace
}  // namespace vindrel

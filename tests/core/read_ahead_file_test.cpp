// TReadAheadFile: the wrapped file's bytes in order, whatever sizes the reader asks for, then
// its end or its error for good, the file not read again after either; let go part-way, it lets
// the file go.
#include "core/base/threads/ReadAheadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/FaultyFileSystem.h"
#include "support/MemoryFileSystem.h"
#include "support/PlatformErrors.h"

namespace vindrel {
namespace {

constexpr std::size_t kBlock = 16;

// A file in memory, read in pieces of at most read_limit bytes (0: as many as asked), whose
// failing_read-th read fails (0: none).
struct FileCase {
  const char* label;
  std::size_t size;
  std::size_t read_limit;
  int failing_read;
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.label;
}

std::string ContentOf(const FileCase& c) {
  std::string bytes;
  for (std::size_t i = 0; i < c.size; ++i) bytes += static_cast<char>(i * 7 % 251);
  return bytes;
}

// The bytes a file's reads of kBlock give before the failing one.
std::size_t BytesBeforeFailure(const FileCase& c) {
  if (c.failing_read == 0) return c.size;
  const std::size_t piece = c.read_limit > 0 ? std::min(c.read_limit, kBlock) : kBlock;
  return std::min(c.size, (c.failing_read - 1) * piece);
}

// The reads of the file in all: up to and with the failing one, or up to and with the end.
int ReadsOf(const FileCase& c) {
  if (c.failing_read != 0) return c.failing_read;
  const std::size_t piece = c.read_limit > 0 ? std::min(c.read_limit, kBlock) : kBlock;
  return static_cast<int>((c.size + piece - 1) / piece) + 1;
}

// The case's file opened and wrapped, read kBlock bytes at a time; the plan counts its reads and
// its close.
class ReadAheadFileTest : public ::testing::TestWithParam<std::tuple<FileCase, std::size_t>> {
 protected:
  ReadAheadFileTest() {
    fs_.Put("list", ContentOf(file_case_));
    fs_.SetReadLimit(file_case_.read_limit);
    if (file_case_.failing_read != 0) plan_.FailAt(FsCall::kRead, file_case_.failing_read, kError);
    std::unique_ptr<IReadableFile> file;
    EXPECT_EQ(fs_.OpenForReading("list", file), 0);
    ahead_ = std::make_unique<TReadAheadFile>(std::move(file), kBlock);
  }

  static constexpr int kError = test::kIoError;
  const FileCase& file_case_ = std::get<0>(GetParam());
  const std::size_t read_size_ = std::get<1>(GetParam());
  TFaultPlan plan_;
  TMemoryFileSystem fs_{&plan_};
  std::unique_ptr<TReadAheadFile> ahead_;
};

TEST_P(ReadAheadFileTest, GivesTheFilesBytesThenItsEndOrErrorForGood) {
  const int error = file_case_.failing_read != 0 ? kError : 0;
  std::vector<char> buffer(read_size_);
  std::string bytes;
  for (;;) {
    std::size_t done = read_size_ + 1;
    const int result = ahead_->Read(buffer.data(), read_size_, done);
    if (result != 0 || done == 0) {
      EXPECT_EQ(result, error);
      EXPECT_EQ(done, 0U);
      break;
    }
    ASSERT_LE(done, read_size_);
    bytes.append(buffer.data(), done);
  }
  EXPECT_EQ(bytes, ContentOf(file_case_).substr(0, BytesBeforeFailure(file_case_)));
  for (int again = 0; again < 3; ++again) {
    std::size_t done = read_size_ + 1;
    EXPECT_EQ(ahead_->Read(buffer.data(), read_size_, done), error);
    EXPECT_EQ(done, 0U);
  }
  ahead_.reset();  // every read of the file made is counted
  EXPECT_EQ(plan_.Count(FsCall::kRead), ReadsOf(file_case_));
}

// One Read takes bytes of one block only, so at most one block more than kAhead was read.
TEST_P(ReadAheadFileTest, LetsTheFileGoWhenDestroyedPartWay) {
  std::vector<char> buffer(read_size_);
  std::size_t done = 0;
  ahead_->Read(buffer.data(), read_size_, done);
  ahead_.reset();
  EXPECT_EQ(fs_.OpenCount(), 0);
  EXPECT_EQ(plan_.Count(FsCall::kClose), 1);
  EXPECT_LE(plan_.Count(FsCall::kRead), static_cast<int>(TReadAheadFile::kAhead) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadAheadFileTest,
    ::testing::Combine(::testing::Values(FileCase{"Empty", 0, 0, 0},
                                         FileCase{"PartOfABlock", 5, 0, 0},
                                         FileCase{"ManyBlocks", 30 * kBlock + 7, 0, 0},
                                         FileCase{"ShortReads", 300, 5, 0},
                                         FileCase{"FailsAtFirstRead", 300, 0, 1},
                                         FileCase{"FailsAfterAheadBlocks", 30 * kBlock, 0, 20},
                                         FileCase{"FailsAfterShortReads", 300, 5, 12}),
                       ::testing::Values(std::size_t{1}, std::size_t{7}, kBlock, 3 * kBlock + 1)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + "_Read" +
             std::to_string(std::get<1>(info.param));
    });

}  // namespace
}  // namespace vindrel

// vindrel-batch when writing fails part way, after pieces of the script have gone out: the
// output file keeps its old content, and a full standard output is reported. Run in-process,
// with the file access made to fail where the test says.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "batch/BatchArguments.h"
#include "batch/BatchRun.h"
#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

// A list whose script is several pieces long (the sink hands on about 1 MiB at a time).
std::string LongList() {
  std::string list;
  for (int i = 0; i < 60000; ++i) list += "item" + std::to_string(i) + ";C:\\some\\folder\r\n";
  return list;
}

// Runs the command in-process; what it wrote to standard error.
struct InProcess {
  int exit_code = -1;
  std::string err;
};

InProcess RunInProcess(const std::vector<std::string>& args, std::FILE* out,
                       IFileSystem& fs = SystemFileSystem()) {
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  InProcess result;
  result.exit_code = RunBatchCommand(ParseBatchArguments(args), out, err, false, fs);
  std::fclose(err);
  result.err.assign(err_text, err_size);
  std::free(err_text);
  return result;
}

struct WriteFault {
  const char* name;
  FsCall call;
  int nth;
  int error;
};

void PrintTo(const WriteFault& c, std::ostream* os) {
  *os << c.name;
}

const WriteFault kFaults[] = {
    {"FirstWrite", FsCall::kWrite, 1, EIO},
    {"WriteOfALaterPiece", FsCall::kWrite, 2, EIO},
    {"RenameAtTheEnd", FsCall::kRename, 2, EACCES},  // the first gives the new file a name
};

class OutputFileFault : public ::testing::TestWithParam<WriteFault> {};

TEST_P(OutputFileFault, LeavesTheOldFileAndNoOtherFile) {
  TempDir dir;
  const std::string list = dir.Write("l.skv", LongList());
  const std::string script_template = dir.Write("t.skt", "echo [00] [01]\r\nrem [00]\r\n");
  const std::string output = dir.Write("out.bat", "old\r\n");

  TFaultyFileSystem faulty;
  faulty.FailAt(GetParam().call, GetParam().nth, GetParam().error);
  const InProcess result = RunInProcess({list, script_template, "-o", output}, stdout, faulty);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(result.err.starts_with("vindrel-batch: ")) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(ReadFileBytes(output), "old\r\n");
  EXPECT_GE(faulty.Count(GetParam().call), GetParam().nth);  // the fault was reached
  // No half-written file is left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output is written through the file layer like any output file: a full one fails
// with the message of a full disk, as the window's save would, and what the system said.
TEST(StandardOutputFault, AFullStandardOutputIsAFailure) {
  TempDir dir;
  const std::string list = dir.Write("l.skv", LongList());
  const std::string script_template = dir.Write("t.skt", "echo [00]\r\n");
  std::fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(kept, 0);
  ASSERT_GE(full, 0);
  dup2(full, STDOUT_FILENO);
  const InProcess result = RunInProcess({list, script_template}, stdout);
  dup2(kept, STDOUT_FILENO);
  close(full);
  close(kept);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "vindrel-batch: /dev/stdout: " + std::string(std::strerror(ENOSPC)) + " (" +
                            EInOutError::MessageFor(io::kSystemDiskFull) + ").\n");
}

}  // namespace
}  // namespace vindrel::test

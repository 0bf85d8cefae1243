// vindrel-batch when a step fails or the command line is wrong: one line on standard error
// (exit 1) or the usage (exit 2), and nothing written anywhere; and when the reader of its
// standard output leaves early, a quiet end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/BatchProcess.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

struct FailureCase {
  const char* name;
  std::string list;  // written to l.skv unless empty (then l.skv does not exist)
  std::string script_template;
  std::string output;   // the -o name
  std::string message;  // the whole of standard error
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// Thousands of lines of two fields.
std::string LongList() {
  std::string list;
  for (int i = 0; i < 5000; ++i) {
    list += 'a';
    list += std::to_string(i);
    list += ";b\r\n";
  }
  return list;
}

const FailureCase kFailures[] = {
    // Where the window stops silently, the command says why.
    {"ListMissing", "", "[00]\r\n", "out.bat", "vindrel-batch: List file l.skv does not exist.\n"},
    {"FirstLineOf100Fields", std::string(99, ';') + "\r\n", "[00]\r\n", "out.bat",
     "vindrel-batch: The first line of l.skv has 100 fields; a list line may have at most 99.\n"},
    {"LineWithAFieldMore", "a;b\r\nc;d\r\ne;f;g\r\nh\r\n", "[00]\r\n", "out.bat",
     "vindrel-batch: Line 3 of l.skv has 3 fields, the first line has 2 fields.\n"},
    {"LineWithAFieldLess", "a;b\r\nc\r\n", "[00]\r\n", "out.bat",
     "vindrel-batch: Line 2 of l.skv has 1 field, the first line has 2 fields.\n"},
    {"EmptyLastLineOfATwoFieldList", "a;b\r\n\r\n", "[00]\r\n", "out.bat",
     "vindrel-batch: Line 2 of l.skv has 1 field, the first line has 2 fields.\n"},
    // Failures the window shows in its error box, as the box shows them.
    {"TemplateMissing", "a\r\n", "", "out.bat",
     "vindrel-batch: t.skt: No such file or directory (File not found).\n"},
    {"PlaceholderOfOneDigit", "a\r\n", "x\r\n[5]\r\n", "out.bat",
     "vindrel-batch: '5]' is not a valid integer value.\n"},
    {"OpenBracketAtTheEnd", "a\r\n", "x [", "out.bat",
     "vindrel-batch: '' is not a valid integer value.\n"},
    {"NegativeColumn", "a\r\n", "[-1]\r\n", "out.bat",
     "vindrel-batch: List index out of bounds (-1)\n"},
    // A list of many lines goes to jobs expanded on several threads: the same failure.
    {"PlaceholderOfOneDigitOnALongList", LongList(), "x [00]\r\n[5]\r\n", "out.bat",
     "vindrel-batch: '5]' is not a valid integer value.\n"},
    {"NegativeColumnOnALongList", LongList(), "x [01]\r\n[-1]\r\n", "out.bat",
     "vindrel-batch: List index out of bounds (-1)\n"},
};

// Failures of the output file alone: without -o the command succeeds. A folder that is not
// there and a file taken for a folder have the same code, each told in the system's words.
const FailureCase kOutputFailures[] = {
    {"OutputFolderMissing", "a\r\n", "[00]\r\n", "no/such/folder/out.bat",
     "vindrel-batch: no/such/folder/out.bat: No such file or directory (Invalid filename).\n"},
    {"OutputBelowAFile", "a\r\n", "[00]\r\n", "l.skv/out.bat",
     "vindrel-batch: l.skv/out.bat: Not a directory (Invalid filename).\n"},
};

class Failure : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Runs the case with the list and template written; the output named by -o, or none.
  BatchResult Run(const TempDir& dir, bool to_file) {
    const FailureCase& c = GetParam();
    if (!c.list.empty()) dir.Write("l.skv", c.list);
    if (!c.script_template.empty()) dir.Write("t.skt", c.script_template);
    std::vector<std::string> args{"l.skv", "t.skt"};
    if (to_file) args.insert(args.end(), {"-o", c.output});
    return RunBatch(args, dir.Path());
  }
};

TEST_P(Failure, SaysWhyAndLeavesTheOutputFileAsItWas) {
  TempDir dir;
  const bool output_exists = GetParam().output == "out.bat";
  if (output_exists) dir.Write("out.bat", "the old script\r\n");
  const BatchResult result = Run(dir, true);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, GetParam().message);
  EXPECT_EQ(result.out, "");
  if (output_exists) {
    EXPECT_EQ(ReadFileBytes(dir.File("out.bat")), "the old script\r\n");
  }
}

class FailureToStandardOutput : public Failure {};

TEST_P(FailureToStandardOutput, WritesNothingToStandardOutput) {
  TempDir dir;
  const BatchResult result = Run(dir, false);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, GetParam().message);
  EXPECT_EQ(result.out, "");
}

const auto kByName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cases, Failure, ::testing::ValuesIn(kFailures), kByName);
INSTANTIATE_TEST_SUITE_P(OutputCases, Failure, ::testing::ValuesIn(kOutputFailures), kByName);
INSTANTIATE_TEST_SUITE_P(Cases, FailureToStandardOutput, ::testing::ValuesIn(kFailures), kByName);

// A FIFO named as the output gets nothing when a later template line fails to expand, after
// megabytes of script: the script reaches it only once every step has succeeded. Its reader
// drains it while the command runs.
TEST(FailureOutput, AFifoGetsNothingBeforeALateFailure) {
  TempDir dir;
  dir.Write("l.skv", "a\r\n");
  dir.Write("t.skt", std::string(3 << 20, 'x') + "\r\n[5]\r\n");
  const std::string fifo = dir.File("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  std::atomic<bool> done{false};
  BatchResult result;
  std::thread run([&] {
    result = RunBatch({"l.skv", "t.skt", "-o", "out.fifo"}, dir.Path());
    done = true;
  });
  std::string got;
  char buffer[65536];
  for (bool last = false; !last;) {
    last = done;
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    if (!last) std::this_thread::yield();
  }
  run.join();
  close(reader);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "vindrel-batch: '5]' is not a valid integer value.\n");
  EXPECT_EQ(got.size(), 0u);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

const UsageCase kUsageErrors[] = {
    {"NoNames", {}},
    {"OneName", {"l.skv"}},
    {"ThreeNames", {"l.skv", "t.skt", "x"}},
    {"UnknownOption", {"l.skv", "t.skt", "-x"}},
    {"OutputWithoutName", {"l.skv", "t.skt", "-o"}},
    {"OutputTwice", {"l.skv", "t.skt", "-o", "a.bat", "-o", "b.bat"}},
    {"EmptyOutputName", {"l.skv", "t.skt", "--output="}},
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, PrintsTheUsageAndExits2) {
  TempDir dir;
  dir.Write("l.skv", "a\r\n");
  dir.Write("t.skt", "[00]\r\n");
  const BatchResult result = RunBatch(GetParam().args, dir.Path());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("vindrel-batch: ")) << result.err;
  EXPECT_NE(result.err.find("\nUsage: vindrel-batch LIST TEMPLATE [-o OUTPUT]\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.bat")));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageError, ::testing::ValuesIn(kUsageErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Information, HelpAndVersionGoToStandardOutputAndRunNothing) {
  TempDir dir;
  for (const char* help : {"--help", "-h"}) {
    const BatchResult result = RunBatch({"l.skv", help}, dir.Path());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: vindrel-batch LIST TEMPLATE [-o OUTPUT]\n"));
    EXPECT_EQ(result.err, "");
  }
  const BatchResult version = RunBatch({"--version"}, dir.Path());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("vindrel-batch ")) << version.out;
  EXPECT_EQ(version.err, "");
}

// A reader that takes the first lines and leaves, as `head` does: the command ends without a
// word and with the status of a command that SIGPIPE ended (141), not by the signal itself.
TEST(ShortReader, EndsTheCommandQuietly) {
  TempDir dir;
  std::string list;
  // About 1.5 MB of script, far more than the reader takes.
  for (int i = 0; i < 100000; ++i) list.append("a").append(std::to_string(i)).append(";b\r\n");
  dir.Write("l.skv", list);
  dir.Write("t.skt", "copy [00] [01]\r\n");
  const BatchResult result = RunBatchIntoAShortReader({"l.skv", "t.skt"}, dir.Path(), 20);
  EXPECT_EQ(result.out, "copy a0 b\r\ncopy a1 b");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 141) << "-1: ended by a signal";
}

}  // namespace
}  // namespace vindrel::test

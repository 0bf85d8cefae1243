// vindrel-batch reads the list once more while it expands and writes the script, but the failure
// it reports when several steps would fail is the one the window's steps one after the other
// meet first: the list's, then the template's, the generation's and the save's. And a list that
// changes between the loader's counting and its last pass gives what the window gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "batch/BatchArguments.h"
#include "batch/BatchRun.h"
#include "core/base/FileSystem.h"
#include "support/BatchProcess.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

// What RunBatchCommand left, run in this process.
struct InProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

InProcessResult RunInProcess(const std::vector<std::string>& args, IFileSystem& fs) {
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  char* out_text = nullptr;
  std::size_t out_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  InProcessResult result;
  result.status = RunBatchCommand(ParseBatchArguments(args), out, err, false, fs);
  std::fclose(err);
  std::fclose(out);
  result.err.assign(err_text, err_size);
  result.out.assign(out_text, out_size);
  std::free(err_text);
  std::free(out_text);
  return result;
}

// The file access of the process, with the list's third opening (the loader's last pass) failing
// at its second read.
class TFailingLastPass final : public TForwardingFileSystem {
 public:
  TFailingLastPass(IFileSystem& inner, std::string list)
      : TForwardingFileSystem(inner), list_(std::move(list)) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    const int error = inner().OpenForReading(name, file);
    if (error == 0 && name == list_ && ++opens_ == 3) {
      file = std::make_unique<TFailingSecondRead>(std::move(file));
    }
    return error;
  }

  bool Reached() const { return opens_ >= 3; }

 private:
  class TFailingSecondRead final : public IReadableFile {
   public:
    explicit TFailingSecondRead(std::unique_ptr<IReadableFile> inner) : inner_(std::move(inner)) {}
    int Read(char* buffer, std::size_t size, std::size_t& done) override {
      if (++reads_ == 2) return EIO;
      return inner_->Read(buffer, size, done);
    }

   private:
    std::unique_ptr<IReadableFile> inner_;
    int reads_ = 0;
  };

  std::string list_;
  int opens_ = 0;
};

// Several read blocks, so that the last pass has expanded rows before its second read.
std::string LongList() {
  std::string list;
  for (int k = 0; k < 3000; ++k) {
    list += "row" + std::to_string(k) + ";" + std::string(60, 'x') + "\r\n";
  }
  return list;
}

struct OrderCase {
  const char* name;
  std::string script_template;  // written to t.skt unless empty (then t.skt does not exist)
  std::string output;           // the -o name, or empty for standard output
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

const OrderCase kOrderCases[] = {
    {"ReadFailsAndTemplateMissing", "", ""},
    {"ReadFailsAfterAPlaceholderFailed", "echo [5]\r\n", ""},
    {"ReadFailsAfterANegativeColumn", "echo [-1]\r\n", ""},
    {"ReadFailsAndOutputFolderMissing", "echo [00]\r\n", "no/such/folder/out.bat"},
};

class FailureOrder : public ::testing::TestWithParam<OrderCase> {};

// The list is read to its end before the template's, the generation's or the save's failure
// is told: the list's failure is the one the window would have shown.
TEST_P(FailureOrder, TheListsLastPassFailsFirst) {
  const OrderCase& c = GetParam();
  TempDir dir;
  const std::string list = dir.Write("l.skv", LongList());
  if (!c.script_template.empty()) dir.Write("t.skt", c.script_template);
  std::vector<std::string> args{list, dir.File("t.skt")};
  if (!c.output.empty()) args.insert(args.end(), {"-o", dir.File(c.output)});

  TFailingLastPass failing(SystemFileSystem(), list);
  const InProcessResult result = RunInProcess(args, failing);
  EXPECT_TRUE(failing.Reached());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vindrel-batch: " + list + ": " + std::strerror(EIO) + " (I/O error " +
                            std::to_string(1000 + EIO) + ").\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A template line long enough to send a block of the script to the output file before the next
// line fails to expand: the expansion's failure is told, not the output file's.
TEST(FailureOrderOfTheSave, AFailingExpansionComesBeforeAFailingOutputFile) {
  TempDir dir;
  dir.Write("l.skv", "a\r\n");
  dir.Write("t.skt", std::string(3 << 20, 'x') + "\r\n[5]\r\n");
  const BatchResult result =
      RunBatch({"l.skv", "t.skt", "-o", "no/such/folder/out.bat"}, dir.Path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "vindrel-batch: '5]' is not a valid integer value.\n");
  EXPECT_EQ(result.out, "");
}

// The file access of the process, with the list's file replaced by other bytes just before its
// third open: a list that grows or shrinks between the loader's counting and its last pass.
class TChangingListFileSystem final : public TForwardingFileSystem {
 public:
  TChangingListFileSystem(IFileSystem& inner, std::string path, std::string later)
      : TForwardingFileSystem(inner), path_(std::move(path)), later_(std::move(later)) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    if (name == path_ && ++opens_ == 3) {
      std::ofstream(name, std::ios::binary | std::ios::trunc) << later_;
    }
    return inner().OpenForReading(name, file);
  }

 private:
  std::string path_;
  std::string later_;
  int opens_ = 0;
};

struct ChangeCase {
  const char* name;
  std::string list;   // as the first two passes read it
  std::string later;  // as the last pass reads it
  std::string script_template;
  std::string expected;  // standard output, or standard error on a failure
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

// The window's table keeps the rows the last pass stores and generates the rows the second pass
// counted: fields beyond the first line's count are read by the placeholders that name them; a
// line after those counted is stored but never generated; a counted row the last pass no longer
// reaches was never written (every cell empty, a negative column too).
const ChangeCase kChangeCases[] = {
    {"LinesGrewFieldsAndALine", "a;b\r\nc;d\r\n", "a;b;X\r\nc\r\nextra;line\r\n",
     "[00]|[01]|[02]|[98]\r\n", "a|b|X|\r\nc|||\r\n"},
    {"ListShrank", "a;b\r\nc;d\r\ne;f\r\n", "a;b\r\n", "<[00]|[01]>\r\n",
     "<a|b>\r\n<|>\r\n<|>\r\n"},
    {"ListEmptiedUnderANegativeColumn", "a;b\r\nc;d\r\n", "", "<[-1]>\r\n", "<>\r\n<>\r\n"},
    {"ListShrankUnderANegativeColumn", "a;b\r\nc;d\r\n", "a;b\r\n", "<[-1]>\r\n",
     "vindrel-batch: List index out of bounds (-1)\n"},
    {"ListGrewUnderABadPlaceholder", "a;b\r\nc;d\r\n", "a;b\r\nc;d\r\ne;f\r\n", "x\r\n[0x]\r\n",
     "vindrel-batch: '0x' is not a valid integer value.\n"},
};

class ChangingList : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingList, GivesTheWindowsScriptOrFailure) {
  const ChangeCase& c = GetParam();
  TempDir dir;
  const std::string list = dir.Write("l.skv", c.list);
  const std::string script_template = dir.Write("t.skt", c.script_template);

  const std::string output = dir.File("out.bat");

  TChangingListFileSystem changing(SystemFileSystem(), list, c.later);
  const InProcessResult result = RunInProcess({list, script_template, "-o", output}, changing);
  EXPECT_EQ(result.status == 0 ? ReadFileBytes(output) : result.err, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangingList, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel::test

// vindrel-batch reads the list's last pass line by line into the generation instead of loading a
// table first. What it writes, and which failure it reports when several steps would fail, must
// still be what the window's steps one after the other give.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/BatchProcess.h"
#include "support/CorePipeline.h"
#include "support/FakeFileDialog.h"
#include "support/FaultyFileSystem.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

// What RunBatchCommand left, run in this process with the script going to standard output.
struct InProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

InProcessResult RunInProcess(const std::string& list, const std::string& script_template) {
  TBatchArguments args;
  args.list = list;
  args.script_template = script_template;
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  char* out_text = nullptr;
  std::size_t out_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  InProcessResult result;
  result.status = RunBatchCommand(args, out, err, false);
  std::fclose(err);
  std::fclose(out);
  result.err.assign(err_text, err_size);
  result.out.assign(out_text, out_size);
  std::free(err_text);
  std::free(out_text);
  return result;
}

// How many calls of kind fn makes (its failures swallowed).
int CallsOf(FsCall kind, const std::function<void()>& fn) {
  TFaultyFileSystem counting;
  ScopedFileSystem scope(counting);
  try {
    fn();
  } catch (const std::exception&) {
  }
  return counting.Count(kind);
}

// A list of several read blocks, so that its last pass reads more than once.
std::string LongList() {
  std::string list;
  for (int k = 0; k < 3000; ++k)
    list += "row" + std::to_string(k) + ";" + std::string(60, 'x') + "\r\n";
  return list;
}

struct OrderCase {
  const char* name;
  FsCall kind;                  // the list's last pass fails at its first call of this kind
  std::string script_template;  // written to t.skt unless empty (then t.skt does not exist)
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

const OrderCase kOrderCases[] = {
    {"ReadFailsAndTemplateMissing", FsCall::kRead, ""},
    {"ReadFailsAndPlaceholderBad", FsCall::kRead, "echo [5]\r\n"},
    {"ReadFailsAndColumnNegative", FsCall::kRead, "echo [-1]\r\n"},
};

class FailureOrder : public ::testing::TestWithParam<OrderCase> {};

// The list is read to its end before the template's failure, or the generation's, is told: the
// list's failure is the one the window would have shown.
TEST_P(FailureOrder, TheListsLastPassFailsFirst) {
  const OrderCase& c = GetParam();
  TempDir dir;
  const std::string list = dir.Write("l.skv", LongList());
  const std::string script_template = dir.File("t.skt");
  if (!c.script_template.empty()) dir.Write("t.skt", c.script_template);

  // The calls of the list's first two passes, and the template's.
  const int before_last_pass = CallsOf(c.kind, [&] {
    TLineFile file;
    CountListLines(file, list, ReadListFieldCount(file, list));
  });
  const int template_calls = CallsOf(c.kind, [&] {
    TTextLines lines;
    FakeFileDialog dialog(true, script_template);
    OpenTemplateFile(dialog, lines);
  });

  // What the window's list load says when its last pass fails so.
  TFaultyFileSystem faulty;
  std::string list_message;
  {
    ScopedFileSystem scope(faulty);
    faulty.FailFrom(c.kind, before_last_pass + 1, EIO);
    TListTable table;
    TGaugeModel gauge;
    FakeFileDialog dialog(true, list);
    try {
      LoadListFile(dialog, table, gauge);
      FAIL() << "the list loaded";
    } catch (const std::exception& failure) {
      list_message = BatchFailureText(failure);
    }
  }

  faulty.Reset();
  faulty.FailFrom(c.kind, before_last_pass + template_calls + 1, EIO);
  InProcessResult result;
  {
    ScopedFileSystem scope(faulty);
    result = RunInProcess(list, script_template);
  }
  ASSERT_GT(faulty.Count(c.kind), before_last_pass + template_calls) << "the last pass came first";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vindrel-batch: " + list_message + "\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A template line long enough to send a piece of the script to the output file before the next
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

  int OpenForReading(const std::string& path, std::unique_ptr<IReadableFile>& file) override {
    if (path == path_ && ++opens_ == 3) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << later_;
    }
    return inner().OpenForReading(path, file);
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
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

const ChangeCase kChangeCases[] = {
    // Fields beyond the first line's count are read by the placeholders that name them; the
    // line after those counted is stored but never generated.
    {"LinesGrewFieldsAndALine", "a;b\r\nc;d\r\n", "a;b;X\r\nc\r\nextra;line\r\n",
     "[00]|[01]|[02]|[98]\r\n"},
    {"ListShrank", "a;b\r\nc;d\r\ne;f\r\n", "a;b\r\n", "<[00]|[01]>\r\n"},
    // No row was opened: a negative column reads empty in every row.
    {"ListEmptiedUnderANegativeColumn", "a;b\r\nc;d\r\n", "", "<[-1]>\r\n"},
    {"ListShrankUnderANegativeColumn", "a;b\r\nc;d\r\n", "a;b\r\n", "<[-1]>\r\n"},
    {"ListGrewUnderABadPlaceholder", "a;b\r\nc;d\r\n", "a;b\r\nc;d\r\ne;f\r\n", "x\r\n[0x]\r\n"},
};

class ChangingList : public ::testing::TestWithParam<ChangeCase> {};

// The batch writes what the window's handlers save, or fails as they do, for a list that changes
// between the passes.
TEST_P(ChangingList, GivesTheWindowsScriptOrFailure) {
  const ChangeCase& c = GetParam();
  TempDir dir;
  const std::string list = dir.Write("l.skv", c.list);
  const std::string script_template = dir.Write("t.skt", c.script_template);

  std::string expected;
  {
    TChangingListFileSystem changing(CurrentFileSystem(), list, c.later);
    ScopedFileSystem scope(changing);
    try {
      expected = CoreScriptBytes(list, script_template);
    } catch (const std::exception& failure) {
      expected = "vindrel-batch: " + BatchFailureText(failure) + "\n";
    }
  }
  dir.Write("l.skv", c.list);

  TChangingListFileSystem changing(CurrentFileSystem(), list, c.later);
  ScopedFileSystem scope(changing);
  const InProcessResult result = RunInProcess(list, script_template);
  EXPECT_EQ(result.status == 0 ? result.out : result.err, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangingList, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel::test

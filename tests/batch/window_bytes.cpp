// vindrel-batch and the window, given the same list and template: the script file that
// "Spara skript" writes after "Öppna listfil", "Öppna skriptmall" and "Generera skript" in a
// freshly opened window has exactly the bytes vindrel-batch writes, also when the script
// replaces the list it was made from. And a failure is told in the same words by both.
#include <gtest/gtest.h>

#include <QApplication>
#include <ostream>
#include <string>

#include "support/BatchProcess.h"
#include "support/TempDir.h"
#include "support/WindowUnderTest.h"

namespace vindrel::test {
namespace {

struct SameCase {
  const char* name;
  std::string list;
  std::string script_template;
  bool own_output = false;  // the script replaces the list
};

void PrintTo(const SameCase& c, std::ostream* os) {
  *os << c.name;
}

const SameCase kCases[] = {
    {"Plain", "a;b\r\nc;d\r\n", "echo [00] [01]\r\ncopy [01] [00]\r\n"},
    {"LfInCellsAndTemplate", "a;b\nc;d\n", "<[00]>|<[01]>|<[02]>\r\n[00]\nx\r\n"},
    {"EmptyListAndCtrlZ", "", "echo [00]\r\n\x1a"},
    {"HighBytesAndOddPlaceholders", "\xe5;\xe4\xf6;x\r\n", "[+1][ 2][$0][012][00\r\n"},
    {"NulCutsAndEmptyLines", std::string("a\0b;c\r\n;\r\n", 10), "[00]\r\n\r\n[01]|\r\n"},
    {"ScriptReplacesTheList", "a;b\r\nc;d\r\n", "[01] [00]\r\n", true},
};

class WindowAndBatch : public ::testing::TestWithParam<SameCase> {};

TEST_P(WindowAndBatch, WriteTheSameScript) {
  const SameCase& c = GetParam();
  TempDir batch_dir;
  batch_dir.Write("lista.skv", c.list);
  batch_dir.Write("mall.skt", c.script_template);
  const std::string batch_output = c.own_output ? "lista.skv" : "skript.bat";
  const BatchResult batch =
      RunBatch({"lista.skv", "mall.skt", "-o", batch_output}, batch_dir.Path());
  ASSERT_EQ(batch.exit_code, 0) << batch.err;

  TempDir dir;
  const std::string list = dir.Write("lista.skv", c.list);
  const std::string script_template = dir.Write("mall.skt", c.script_template);
  const std::string window_output = dir.File(c.own_output ? "lista.skv" : "skript.bat");
  {
    WindowUnderTest window;
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(list);
    dialogs.Confirm(script_template);
    dialogs.Confirm(window_output);
    TForm1& form = window.Form();
    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();
    form.Button6.Click();
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(ReadFileBytes(window_output), ReadFileBytes(batch_dir.File(batch_output)));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAndBatch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 99 semicolons.
constexpr const char kHundredFields[] =
    ";;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;"
    ";;;;;";
static_assert(sizeof kHundredFields == 100);

struct FailureCase {
  const char* name;
  const char* list;             // nullptr: no list file
  const char* script_template;  // nullptr: no template file
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

const FailureCase kFailures[] = {
    {"ListMissing", nullptr, "[00]\r\n"},
    {"LineWithAFieldLess", "a;b\r\nc\r\n", "[00]\r\n"},
    {"FirstLineOf100Fields", kHundredFields, "[00]\r\n"},
    {"TemplateMissing", "a\r\n", nullptr},
    {"PlaceholderOfOneDigit", "a\r\n", "x\r\n[5]\r\n"},
    {"NegativeColumn", "a\r\n", "[-1]\r\n"},
};

class WindowAndBatchFailure : public ::testing::TestWithParam<FailureCase> {};

// The first failure of the four steps is told in the same words: the batch's line on standard
// error is the window's first error box, after the file's name where a file failed.
TEST_P(WindowAndBatchFailure, IsToldInTheSameWords) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string list = c.list ? dir.Write("lista.skv", c.list) : dir.File("lista.skv");
  const std::string script_template =
      c.script_template ? dir.Write("mall.skt", c.script_template) : dir.File("mall.skt");
  const std::string output = dir.File("skript.bat");
  const BatchResult batch = RunBatch({list, script_template, "-o", output}, dir.Path());
  ASSERT_EQ(batch.exit_code, 1);

  WindowUnderTest window;
  ScriptedDialogs dialogs;
  CapturedErrorBoxes boxes;
  dialogs.Confirm(list);
  dialogs.Confirm(script_template);
  dialogs.Confirm(output);
  TForm1& form = window.Form();
  for (TButton* step : {&form.Button2, &form.Button3, &form.Button4, &form.Button6}) {
    step->Click();
    if (!boxes.Boxes().empty()) break;
  }
  ASSERT_EQ(boxes.Texts().size(), 1u);
  const std::string box = boxes.Texts()[0];
  if (c.script_template != nullptr) {
    EXPECT_EQ("vindrel-batch: " + box + "\n", batch.err);
  } else {
    // A file's failure: the file's name and what the system said, then the box's words.
    ASSERT_EQ(box.back(), '.');
    EXPECT_EQ(batch.err.rfind("vindrel-batch: " + script_template + ": ", 0), 0u) << batch.err;
    EXPECT_TRUE(batch.err.ends_with(" (" + box.substr(0, box.size() - 1) + ").\n")) << batch.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAndBatchFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

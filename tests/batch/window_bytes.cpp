// vindrel-batch and the window, given the same list and template: the script file that
// "Spara skript" writes after "Öppna listfil", "Öppna skriptmall" and "Generera skript" in a
// freshly opened window has exactly the bytes vindrel-batch writes.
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
};

void PrintTo(const SameCase& c, std::ostream* os) {
  *os << c.name;
}

const SameCase kCases[] = {
    {"Plain", "a;b\r\nc;d\r\n", "echo [00] [01]\r\ncopy [01] [00]\r\n"},
    {"LfInCellsAndTemplate", "a;b\nc;d\n", "<[00]>|<[01]>|<[02]>\r\n[00]\nx\r\n"},
    {"EmptyListAndCtrlZ", "", "echo [00]\r\n\x1a"},
    {"HighBytesAndOddPlaceholders", "\xe5;\xe4\xf6;x\r\n", "[+1][ 2][$0][012][00\r\n"},
};

class WindowAndBatch : public ::testing::TestWithParam<SameCase> {};

TEST_P(WindowAndBatch, WriteTheSameScript) {
  const SameCase& c = GetParam();
  TempDir dir;
  const std::string list = dir.Write("lista.skv", c.list);
  const std::string script_template = dir.Write("mall.skt", c.script_template);

  const BatchResult batch = RunBatch({"lista.skv", "mall.skt", "-o", "batch.bat"}, dir.Path());
  ASSERT_EQ(batch.exit_code, 0) << batch.err;

  {
    WindowUnderTest window;
    ScriptedDialogs dialogs;
    CapturedErrorBoxes boxes;
    dialogs.Confirm(list);
    dialogs.Confirm(script_template);
    dialogs.Confirm(dir.File("window.bat"));
    TForm1& form = window.Form();
    form.Button2.Click();
    form.Button3.Click();
    form.Button4.Click();
    form.Button6.Click();
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(ReadFileBytes(dir.File("window.bat")), ReadFileBytes(dir.File("batch.bat")));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAndBatch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

// vindrel-batch on lists and templates that load: the script it writes, to standard output and
// to a file, byte for byte what the window's handlers save for the same two files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/BatchProcess.h"
#include "support/FakeFileDialog.h"
#include "support/TempDir.h"

namespace vindrel::test {
namespace {

struct ScriptCase {
  const char* name;
  std::string list;
  std::string script_template;
  std::string expected;  // the script's bytes
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.name;
}

const ScriptCase kCases[] = {
    {"TwoRows", "a;b\r\nc;d\r\n", "echo [00] [01]\r\n", "echo a b\r\necho c d\r\n"},
    {"ThreeTemplateLinesPerRow", "x;1\r\ny;2\r\n", "a [00]\r\nb [01]\r\n\r\n",
     "a x\r\nb 1\r\n\r\na y\r\nb 2\r\n\r\n"},
    {"PlaceholderForms", "p;q;r;s;t;u;v;w;x;y;z\r\n", "[+1][ 2][$A][xa][-0][012]\r\n",
     "qrzzpq]\r\n"},
    {"LoneCrEndsLinesLfStaysInside", "a;b\rc;d", "[01]\r[00]\n[01]",
     // The template's second line holds an LF: the editor breaks it into two lines.
     "b\r\na\r\nb\r\nd\r\nc\r\nd\r\n"},
    {"ListWithLfEndingsIsOneRow", "a;b\nc;d\n", "<[00]>|<[01]>|<[02]>\r\n",
     "<a>|<b\r\nc>|<d\r\n>\r\n"},
    {"EmptyListFileGivesNoScript", "", "echo [00]\r\n", ""},
    {"EmptyTemplateGivesNoScript", "a\r\nb\r\n", "", ""},
    {"CtrlZEndsTheData",
     "a\r\nb\x1a"
     "c\r\n",
     "[00]\r\n", "a\r\nb\r\n"},
    {"BytesPassUnchanged", "\xe5\xe4\xf6;\"x;y\"\r\n", "[00] [01] [02]\r\n",
     "\xe5\xe4\xf6 \"x y\"\r\n"},
    {"ColumnBeyondTheListIsEmpty", "a;b\r\n", "<[05]>\r\n", "<>\r\n"},
    {"LastLineWithoutBreak", "a\r\nb", "[00]", "a\r\nb\r\n"},
    // The editor keeps a line up to its NUL; the line after it starts a line of its own.
    {"NulInAFieldCutsItsLine", std::string("a\0b;c\r\nd;e\r\nf\0;g\r\n", 18),
     "[00]-[01]\r\n<[01]>\r\n", "a\r\n<c>\r\nd-e\r\n<e>\r\nf\r\n<g>\r\n"},
    // A script line longer than the blocks the file is written in.
    {"LineLongerThanTheWriteBlock", "a;" + std::string(1500000, 'x') + "\r\nb;y\r\n",
     "[00]<[01]>\r\n", "a<" + std::string(1500000, 'x') + ">\r\nb<y>\r\n"},
};

class ScriptBytes : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptBytes, StandardOutputHoldsTheScriptTheWindowSaves) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  dir.Write("lista.skv", c.list);
  dir.Write("mall.skt", c.script_template);

  const BatchResult result = RunBatch({"lista.skv", "mall.skt"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, c.expected);
}

TEST_P(ScriptBytes, OutputFileHoldsTheSameBytes) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  dir.Write("lista.skv", c.list);
  dir.Write("mall.skt", c.script_template);
  dir.Write("skript.bat", "an older script, longer than the new one\r\n");

  const BatchResult result = RunBatch({"lista.skv", "mall.skt", "-o", "skript.bat"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(dir.File("skript.bat")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptBytes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the window's steps save for a list and a template: the list loaded, the template read,
// the rows generated one after another, the script saved.
std::string WindowScript(const TempDir& dir, const std::string& list,
                         const std::string& script_template) {
  TListTable table;
  TGaugeModel gauge;
  FakeFileDialog list_dialog(true, dir.File(list));
  LoadListFile(list_dialog, table, gauge);
  TTextLines template_lines;
  ReadTemplateFile(dir.File(script_template), template_lines);
  TTextLines script;
  TRowExpansion expansion(template_lines, script);
  for (int row = 1; row < table.RowCount(); ++row) expansion.AppendRow(table, row);
  FakeFileDialog save_dialog(true, dir.File("window.bat"));
  SaveLinesFile(save_dialog, script);
  return ReadFileBytes(dir.File("window.bat"));
}

// A list of thousands of lines, expanded in jobs on several threads, lines here and there (some
// at the ends of jobs) holding an LF in a field, which the list's line goes on past and the
// editor breaks the script's line at, or a NUL, up to which the editor keeps the script's line:
// the script is byte for byte what the window saves.
TEST(LongList, GivesTheScriptTheWindowSaves) {
  using namespace std::string_literals;
  const std::string odd_fields[] = {"a\nb", "\n", "x\n", "x\0y"s, "\0"s, "\0\n"s};
  std::string list;
  constexpr int kLines = 6000;
  for (int i = 1; i <= kLines; ++i) {
    const bool odd = (i % 13 == 0 && i < 2000) || (i >= 3000 && i < 3040) || i == kLines;
    if (odd) {
      list += odd_fields[i % std::size(odd_fields)];
    } else {
      list += 'r';
      list += std::to_string(i);
    }
    list += ";c";
    list += std::to_string(i);
    if (i < kLines) list += "\r\n";  // the last line without its break
  }
  TempDir dir;
  dir.Write("l.skv", list);
  dir.Write("t.skt", "[00]|[01]\r\n<[01]>\r\n");
  const std::string expected = WindowScript(dir, "l.skv", "t.skt");

  const BatchResult to_file = RunBatch({"l.skv", "t.skt", "-o", "skript.bat"}, dir.Path());
  EXPECT_EQ(to_file.exit_code, 0);
  EXPECT_EQ(to_file.err, "");
  const std::string saved = ReadFileBytes(dir.File("skript.bat"));
  EXPECT_EQ(saved.size(), expected.size());
  EXPECT_TRUE(saved == expected) << "the scripts differ";  // not printed: too long

  const BatchResult to_standard_output = RunBatch({"l.skv", "t.skt"}, dir.Path());
  EXPECT_EQ(to_standard_output.exit_code, 0);
  EXPECT_TRUE(to_standard_output.out == expected) << "the scripts differ";
}

// Every way of naming where the script goes, with the options anywhere on the line.
TEST(OutputChoice, EveryFormLeadsToTheSameBytes) {
  const std::string expected = "copy a b\r\ncopy c d\r\n";
  struct Form {
    std::vector<std::string> args;
    bool to_file;
  };
  const Form forms[] = {
      {{"l.skv", "t.skt"}, false},
      {{"l.skv", "t.skt", "-o", "-"}, false},
      {{"-o", "-", "l.skv", "t.skt"}, false},
      {{"l.skv", "t.skt", "-o", "out.bat"}, true},
      {{"-o", "out.bat", "l.skv", "t.skt"}, true},
      {{"l.skv", "--output", "out.bat", "t.skt"}, true},
      {{"l.skv", "t.skt", "--output=out.bat"}, true},
      {{"--", "l.skv", "t.skt"}, false},
  };
  for (const Form& form : forms) {
    TempDir dir;
    dir.Write("l.skv", "a;b\r\nc;d\r\n");
    dir.Write("t.skt", "copy [00] [01]\r\n");
    const BatchResult result = RunBatch(form.args, dir.Path());
    SCOPED_TRACE(::testing::PrintToString(form.args));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    if (form.to_file) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(ReadFileBytes(dir.File("out.bat")), expected);
    } else {
      EXPECT_EQ(result.out, expected);
    }
  }
}

// The list, the template and the script may be the same file: each step has read its file
// whole before the script is written.
TEST(OutputChoice, ScriptMayReplaceTheTemplateItWasMadeFrom) {
  TempDir dir;
  dir.Write("l.skv", "1\r\n2\r\n");
  dir.Write("t.skt", "n[00]\r\n");
  const BatchResult result = RunBatch({"l.skv", "t.skt", "-o", "t.skt"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("t.skt")), "n1\r\nn2\r\n");
}

// The script for standard output leaves nothing in the temporary folder, whether the run
// succeeded or failed.
TEST(OutputChoice, StandardOutputLeavesNothingInTheTemporaryFolder) {
  struct Run {
    const char* script_template;
    int exit_code;
    std::string out;
  };
  for (const Run& run : {Run{"[00]!\r\n", 0, "a!\r\n"}, Run{"[00]\r\n[5]\r\n", 1, ""}}) {
    TempDir dir;
    TempDir temp;
    dir.Write("l.skv", "a\r\n");
    dir.Write("t.skt", run.script_template);
    const char* old = std::getenv("TMPDIR");
    const std::string kept = old != nullptr ? old : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    const BatchResult result = RunBatch({"l.skv", "t.skt"}, dir.Path());
    if (old != nullptr) {
      setenv("TMPDIR", kept.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    EXPECT_EQ(result.exit_code, run.exit_code) << result.err;
    EXPECT_EQ(result.out, run.out);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << run.script_template;
  }
}

// A list may be replaced by the script made from it, however long: it is read to its end before
// the script replaces it.
class OwnOutput : public ::testing::TestWithParam<int> {};

TEST_P(OwnOutput, TheScriptReplacesTheListItWasMadeFrom) {
  std::string list;
  std::string expected;
  for (int i = 0; i < GetParam(); ++i) {
    const std::string n = std::to_string(i);
    list += n + ";x\r\n";
    expected += "x" + n + "\r\n";
  }
  TempDir dir;
  dir.Write("l.skv", list);
  dir.Write("t.skt", "[01][00]\r\n");
  const BatchResult result = RunBatch({"l.skv", "t.skt", "-o", "l.skv"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(ReadFileBytes(dir.File("l.skv")) == expected);  // not printed: megabytes
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnOutput, ::testing::Values(2, 1000000));

// A lone "-" names a file, and after "--" so does a name that starts with "-".
TEST(OutputChoice, NamesThatLookLikeOptions) {
  TempDir dir;
  dir.Write("-", "a\r\n");
  dir.Write("-o", "[00]!\r\n");
  const BatchResult result = RunBatch({"--", "-", "-o"}, dir.Path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "a!\r\n");
}

}  // namespace
}  // namespace vindrel::test

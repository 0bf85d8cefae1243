#include "core/texts/ScriptGenerator.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/base/Errors.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/StreamedSave.h"
#include "core/texts/TextLines.h"
#include "support/PlainEditorLines.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines AllLines(const IEditorLines& editor) {
  Lines lines;
  for (int i = 0, count = editor.LineCount(); i < count; ++i) lines.push_back(editor.LineAt(i));
  return lines;
}

TTextLines TemplateOf(const Lines& lines) {
  TTextLines editor;
  for (const std::string& line : lines) editor.AppendLine(line);
  return editor;
}

// A list table as a load of these rows would leave it: header labels in row 0, data from row 1.
void Fill(TListTable& table, const std::vector<Lines>& rows) {
  const int columns = rows.empty() ? 1 : static_cast<int>(rows.front().size());
  table.SetColCount(columns);
  for (int c = 0; c < columns; ++c)
    table.SetCell(c, 0, std::string(c < 10 ? "0" : "").append(std::to_string(c)));
  table.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    }
  }
}

enum class Outcome { kLine, kConvertError, kListError };

struct PlaceholderCase {
  const char* template_line;
  Outcome outcome;
  const char* expected;  // the script line, or the failure's message
};

// One data row whose column c holds "v<c>" for c from 0 to 15, column 16 holds text with "[" in
// it, and column 40 (outside the shown columns) holds text left from an earlier, wider list.
class PlaceholderTable : public ::testing::Test {
 protected:
  PlaceholderTable() {
    Lines row;
    for (int c = 0; c < 17; ++c) row.push_back(std::string("v").append(std::to_string(c)));
    row[16] = "[01] x[";
    Fill(table_, {row});
    table_.SetCell(40, 1, "wide");
  }
  TListTable table_;
};

TEST_F(PlaceholderTable, EachTemplateLineExpandsOrFailsSo) {
  constexpr Outcome L = Outcome::kLine;
  constexpr Outcome C = Outcome::kConvertError;
  constexpr Outcome E = Outcome::kListError;
  const PlaceholderCase cases[] = {
      // The usual form, and texts around it.
      {"echo [00] [01]", L, "echo v0 v1"},
      {"no placeholder here", L, "no placeholder here"},
      {"", L, ""},
      // Converting column texts, class by class.
      {"[05]", L, "v5"},
      {"[15]", L, "v15"},
      {"[99]", L, ""},
      {"[40]", L, "wide"},
      {"[ 5]", L, "v5"},
      {"[+5]", L, "v5"},
      {"[-0]", L, "v0"},
      {"[$A]", L, "v10"},
      {"[xa]", L, "v10"},
      {"[XA]", L, "v10"},
      {"[$f]", L, "v15"},
      {"[x0]", L, "v0"},
      {"[X9]", L, "v9"},
      {"at end [5", L, "at end v5"},
      {"at end [01", L, "at end v1"},
      {"at end [ 7", L, "at end v7"},
      // The fourth character is skipped whatever it is.
      {"[012]", L, "v1]"},
      {"[01[02]", L, "v102]"},
      {"[05xy", L, "v5y"},
      {"[05][06]", L, "v5v6"},
      // A cell's text is never scanned again.
      {"<[16]>", L, "<[01] x[>"},
      // Column texts that do not convert, shown exactly as taken.
      {"ends in [", C, "'' is not a valid integer value"},
      {"[5]", C, "'5]' is not a valid integer value"},
      {"[5 ]", C, "'5 ' is not a valid integer value"},
      {"[  ]", C, "'  ' is not a valid integer value"},
      {"[-", C, "'-' is not a valid integer value"},
      {"[+]", C, "'+]' is not a valid integer value"},
      {"[ ", C, "' ' is not a valid integer value"},
      {"[$]", C, "'$]' is not a valid integer value"},
      {"[x", C, "'x' is not a valid integer value"},
      {"[- ]", C, "'- ' is not a valid integer value"},
      {"[$ ]", C, "'$ ' is not a valid integer value"},
      {"[0x]", C, "'0x' is not a valid integer value"},
      {"[0X]", C, "'0X' is not a valid integer value"},
      {"[-$]", C, "'-$' is not a valid integer value"},
      {"[ab]", C, "'ab' is not a valid integer value"},
      {"[1a]", C, "'1a' is not a valid integer value"},
      {"[xg]", C, "'xg' is not a valid integer value"},
      {"[[01]]", C, "'[0' is not a valid integer value"},  // every "[" starts a placeholder
      // A negative column in a row that holds cells.
      {"[-1]", E, "List index out of bounds (-1)"},
      {"[-9]", E, "List index out of bounds (-9)"},
      // Placeholders are taken in turn: the first bad one decides the failure.
      {"[-1][ab]", E, "List index out of bounds (-1)"},
      {"[ab][-1]", C, "'ab' is not a valid integer value"},
  };
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(c.template_line);
    const TTextLines script_template = TemplateOf({c.template_line});
    TTextLines script;
    TGaugeModel gauge;
    switch (c.outcome) {
      case Outcome::kLine:
        GenerateScript(script_template, script, table_, gauge);
        EXPECT_EQ(AllLines(script), Lines{c.expected});
        break;
      case Outcome::kConvertError:
        try {
          GenerateScript(script_template, script, table_, gauge);
          ADD_FAILURE() << "no EConvertError";
        } catch (const EConvertError& e) {
          EXPECT_EQ(e.Message(), c.expected);
        }
        break;
      case Outcome::kListError:
        try {
          GenerateScript(script_template, script, table_, gauge);
          ADD_FAILURE() << "no EListError";
        } catch (const EListError& e) {
          EXPECT_EQ(e.Message(), c.expected);
        }
        break;
    }
  }
}

// What one row's expansion leaves: the script's lines, then the failure's message if any.
template <class Expand>
Lines ExpansionResult(const Expand& expand) {
  TTextLines script;
  std::string failure;
  try {
    expand(script);
  } catch (const Exception& e) {
    failure = "failed: " + e.Message();
  }
  Lines result = AllLines(script);
  result.push_back(failure);
  return result;
}

// A row the caller holds expands as the same row of a table does: the same lines and the same
// first failure, in an opened row and in one never written.
TEST(RowExpansion, AHeldRowExpandsAsTheTablesRow) {
  const Lines row{"v0", "", "v2 [00]", "v3"};
  const std::vector<std::string_view> fields(row.begin(), row.end());
  TListTable table;
  table.SetRowCells(1, fields);
  const std::vector<Lines> templates = {
      {"echo [00] [01] [02]", "[03][04][99]", "plain"},
      {},
      {"first [00]", "[-1] second", "third"},
      {"first", "[ab][-1]", "third"},
      {"[$3]", "[-1][ab]"},
  };
  for (const Lines& lines : templates) {
    const TTextLines script_template = TemplateOf(lines);
    for (const bool opened : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(lines) + (opened ? " opened" : " never written"));
      const Lines expected = ExpansionResult([&](IEditorLines& script) {
        TRowExpansion expansion(script_template, script);
        expansion.AppendRow(table, opened ? 1 : 2);
        expansion.AppendRow(table, opened ? 1 : 2);
      });
      const Lines actual = ExpansionResult([&](IEditorLines& script) {
        TRowExpansion expansion(script_template, script);
        expansion.AppendRow(opened ? fields : std::vector<std::string_view>(), opened);
        expansion.AppendRow(opened ? fields : std::vector<std::string_view>(), opened);
      });
      EXPECT_EQ(actual, expected);
    }
  }
}

TEST(GenerateScript, WritesTheTemplateOncePerDataRowInRowOrder) {
  TListTable table;
  Fill(table, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
  const TTextLines script_template = TemplateOf({"echo [00] [01]", "", "rem [01]"});
  TTextLines script;
  script.AppendLine("earlier script, replaced");
  TGaugeModel gauge;
  GenerateScript(script_template, script, table, gauge);
  EXPECT_EQ(AllLines(script),
            (Lines{"echo a b", "", "rem b", "echo c d", "", "rem d", "echo e f", "", "rem f"}));
  EXPECT_EQ(gauge.MaxValue(), 3);
  EXPECT_EQ(gauge.Progress(), 3);
}

TEST(GenerateScript, TheInitialTableGivesTheTemplateOnceWithEmptyCells) {
  const TListTable table;  // RowCount 2, nothing stored: row 1 was never written
  const TTextLines script_template = TemplateOf({"x[00]y[-1]z[98]", "[-9][$F]."});
  TTextLines script;
  TGaugeModel gauge;
  GenerateScript(script_template, script, table, gauge);
  EXPECT_EQ(AllLines(script), (Lines{"xyz", "."}));
  EXPECT_EQ(gauge.MaxValue(), 1);
  EXPECT_EQ(gauge.Progress(), 1);
}

TEST(GenerateScript, NoDataRowsOrNoTemplateLinesGiveAnEmptyScript) {
  TListTable no_rows;
  no_rows.SetRowCount(1);
  TListTable three_rows;
  Fill(three_rows, {{"a"}, {"b"}, {"c"}});
  struct Case {
    const char* what;
    const TListTable& table;
    Lines template_lines;
    int max_value;
  };
  const Case cases[] = {
      {"no data rows", no_rows, {"echo [00]"}, 0},
      {"an empty template", three_rows, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTextLines script("left from before\r\n");
    TGaugeModel gauge;
    GenerateScript(TemplateOf(c.template_lines), script, c.table, gauge);
    EXPECT_EQ(script.LineCount(), 0);
    EXPECT_EQ(script.Text(), "");
    EXPECT_EQ(gauge.MaxValue(), c.max_value);
    EXPECT_EQ(gauge.Progress(), c.max_value);
  }
}

TEST(GenerateScript, AFailureLeavesWhatWasAppendedBeforeIt) {
  // Rows 1 and 2 were never written, so column -1 reads empty there; row 3 holds cells, so the
  // same placeholder fails there, at template line 2.
  TListTable table;
  table.SetRowCount(5);
  table.SetCell(0, 3, "third");
  table.SetCell(0, 4, "fourth");
  const TTextLines script_template = TemplateOf({"one [00]", "two", "three [-1]", "four"});
  TTextLines script;
  TGaugeModel gauge;
  try {
    GenerateScript(script_template, script, table, gauge);
    FAIL() << "no EListError";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
  }
  EXPECT_EQ(AllLines(script), (Lines{"one ", "two", "three ", "four", "one ", "two", "three ",
                                     "four", "one third", "two"}));
  EXPECT_EQ(gauge.MaxValue(), 4);
  EXPECT_EQ(gauge.Progress(), 2);
}

TEST(GenerateScript, AFailureInTheFirstRowLeavesTheGaugeAtZero) {
  TListTable table;
  Fill(table, {{"a"}, {"b"}});
  const TTextLines script_template = TemplateOf({"ok [00]", "bad [5]", "never"});
  TTextLines script;
  TGaugeModel gauge;
  EXPECT_THROW(GenerateScript(script_template, script, table, gauge), EConvertError);
  EXPECT_EQ(AllLines(script), Lines{"ok a"});
  EXPECT_EQ(gauge.MaxValue(), 2);
  EXPECT_EQ(gauge.Progress(), 0);
}

// A template read anew for every row: each LineCount gives one line more, the lines name the row
// they were read for, and each LineCount notes where the gauge stood when the row began.
class GrowingTemplate : public IEditorLines {
 public:
  explicit GrowingTemplate(const TGaugeModel& gauge) : gauge_(gauge) {}
  int LineCount() const override {
    progress_at_row_start.push_back(gauge_.Progress());
    return static_cast<int>(progress_at_row_start.size());
  }
  std::string LineAt(int i) const override {
    return "L" + std::to_string(i) + "." + std::to_string(progress_at_row_start.size()) + "[00]";
  }
  void AppendLine(std::string_view) override {}
  void ClearLines() override {}

  mutable std::vector<int> progress_at_row_start;

 private:
  const TGaugeModel& gauge_;
};

// Three rows, a template that grows by a line at every read, and the script they go to.
struct GrowingTemplateRows {
  GrowingTemplateRows() { Fill(table, {{"a"}, {"b"}, {"c"}}); }
  TListTable table;
  TGaugeModel gauge;
  const GrowingTemplate script_template{gauge};
  TTextLines script;
};

TEST(GenerateScript, TakesTheTemplateLineCountAnewForEveryRow) {
  GrowingTemplateRows run;
  GenerateScript(run.script_template, run.script, run.table, run.gauge);
  EXPECT_EQ(AllLines(run.script), (Lines{"L0.1a", "L0.2b", "L1.2b", "L0.3c", "L1.3c", "L2.3c"}));
  EXPECT_EQ(run.script_template.progress_at_row_start, (std::vector<int>{0, 1, 2}));
}

// A template called fixed is read for the first row alone; the rows after it take its lines as
// they were read then.
TEST(RowExpansion, AFixedTemplateIsReadForTheFirstRowAlone) {
  GrowingTemplateRows run;
  TRowExpansion expansion(run.script_template, run.script, TRowExpansion::TTemplate::kFixed);
  for (int row = 1; row <= 3; ++row) expansion.AppendRow(run.table, row);
  EXPECT_EQ(AllLines(run.script), (Lines{"L0.1a", "L0.1b", "L0.1c"}));
  EXPECT_EQ(run.script_template.progress_at_row_start.size(), 1u);
}

TEST(GenerateScript, ScriptLinesFollowTheEditorsLineRules) {
  // A cell holding a lone LF (a list file with LF line ends loads as one row) breaks the script
  // line in two; an empty script line after a line is its own line.
  TListTable table;
  Fill(table, {{"a\nb"}});
  const TTextLines script_template = TemplateOf({"[00]", ""});
  TTextLines script;
  TGaugeModel gauge;
  GenerateScript(script_template, script, table, gauge);
  EXPECT_EQ(script.Text(), "a\nb\r\n\r\n");
  EXPECT_EQ(AllLines(script), (Lines{"a", "b", ""}));
}

// A script that notes the room asked for before the long run of appends: the text's size then,
// the bytes asked for, and where the text lay once it had them.
class ScriptNotingRoom : public TTextLines {
 public:
  void ExpectAppends(std::size_t bytes) override {
    TTextLines::ExpectAppends(bytes);
    ++hints;
    size_at_hint = Text().size();
    hinted = bytes;
    data_at_hint = Text().data();
  }
  int hints = 0;
  std::size_t size_at_hint = 0;
  std::size_t hinted = 0;
  const char* data_at_hint = nullptr;
};

TEST(GenerateScript, MakesRoomOnceForExactlyWhatTheRestOfTheRowsAppend) {
  // Rows of every kind: a first row never written, short and long cells, a cell with a line
  // break, a column beyond the shown ones.
  TListTable table;
  table.SetColCount(3);
  table.SetRowCount(6);
  const Lines short_row{"a", "bb", "c"};
  const Lines long_row{std::string(5000, 'x'), "", "y\nz"};
  for (int c = 0; c < 3; ++c) {
    table.SetCell(c, 2, short_row[c]);
    table.SetCell(c, 3, long_row[c]);
  }
  table.SetCell(1, 4, "only column 1");
  table.SetCell(70, 5, "far");
  struct Case {
    Lines template_lines;
    bool fails;
  };
  const Case cases[] = {
      {{"echo [00] [01]", "[02][70]", "", "plain"}, false},
      {{"[00]"}, false},
      {{}, false},
      // A negative column fails in the first row that was written (row 2), after the room was
      // made: the room counted is exactly what was appended before the failure.
      {{"[01]", "x[-1]"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.template_lines));
    const TTextLines script_template = TemplateOf(c.template_lines);
    ScriptNotingRoom script;
    TGaugeModel gauge;
    if (c.fails) {
      EXPECT_THROW(GenerateScript(script_template, script, table, gauge), EListError);
    } else {
      GenerateScript(script_template, script, table, gauge);
    }
    EXPECT_EQ(script.hints, 1);
    EXPECT_EQ(script.size_at_hint + script.hinted, script.Text().size());
    if (script.hinted > 0) {
      EXPECT_EQ(script.Text().data(), script.data_at_hint) << "the text moved after the room";
    }
  }
}

// Cells that make no whole script line: breaks of every kind, NULs that cut a line and its
// break, a lone CR left at the end of the script for the next line to follow.
const std::string kOddCells[] = {"a\nb",   "a\rb", "a\r\nb", "x\0y"s, "\0"s,
                                 "x\r\0"s, "\ny",  "x\r",    "\n",    "\r"};

struct ManyRowsCase {
  const char* name;
  int rows;
  int first_written;  // the rows before it were never written
  bool odd_cells;     // rows here and there, some at the ends of jobs, hold odd cells
  Lines template_lines;
};

void PrintTo(const ManyRowsCase& c, std::ostream* os) {
  *os << c.name;
}

bool IsOddRow(int row, int rows) {
  return (row % 7 == 0 && row < 1500) || (row >= 3000 && row < 3050) || row == rows;
}

// Row r, where written, holds "r<r>" and "c<r>", or an odd cell in column 0.
void FillManyRows(const ManyRowsCase& c, TListTable& table) {
  table.SetColCount(2);
  table.SetRowCount(c.rows + 1);
  for (int row = c.first_written; row <= c.rows; ++row) {
    const bool odd = c.odd_cells && IsOddRow(row, c.rows);
    table.SetCell(0, row, odd ? kOddCells[row % std::size(kOddCells)] : "r" + std::to_string(row));
    table.SetCell(1, row, "c" + std::to_string(row));
  }
}

// What appending row after row gives, as the generator did before it expanded on threads.
struct RowAfterRow {
  std::string text;
  std::string failure;  // the failure's type and message, empty for none
  int last_whole_row = 0;
};

std::string FailureOf(const Exception& e) {
  return std::string(typeid(e).name()) + ": " + e.Message();
}

RowAfterRow AppendRowAfterRow(const Lines& template_lines, const TListTable& table) {
  const TTextLines script_template = TemplateOf(template_lines);
  TTextLines script;
  TRowExpansion expansion(script_template, script);
  RowAfterRow result;
  for (int row = 1; row < table.RowCount(); ++row) {
    try {
      expansion.AppendRow(table, row);
    } catch (const Exception& e) {
      result.failure = FailureOf(e);
      break;
    }
    result.last_whole_row = row;
  }
  result.text = script.Text();
  return result;
}

const ManyRowsCase kManyRows[] = {
    {"PlainRows", 5000, 1, false, {"echo [00] [01]", "", "rem [01]"}},
    {"OddCellsInMiddleRows", 5000, 1, true, {"[00]", "[01]|[00]", ""}},
    {"OddCellInTheLastOfTwoRows", 2, 1, true, {"[00]", "[01]"}},
    // Column -1 reads empty in a row never written and fails in one that was.
    {"FailureInAMiddleRow", 5000, 3001, false, {"a [00]", "b [-1]", "c"}},
    {"FailureInTheLastRow", 5000, 5000, false, {"[-1]"}},
};

class ManyRows : public ::testing::TestWithParam<ManyRowsCase> {};

// The scripts the rows go to: one that takes whole lines at once, one that takes them one by one,
// and a save that writes them through to its file.
enum class ScriptKind { kText, kPlain, kSave };
const char* const kScriptKindNames[] = {"text script", "plain script", "streamed save"};

// The bytes saving the lines of text writes: each line followed by CR LF.
std::string SavedBytes(std::string_view text) {
  std::string bytes;
  TTextLines(std::string(text)).ForEachLine([&bytes](std::string_view line) {
    bytes.append(line).append("\r\n");
  });
  return bytes;
}

// However the rows are expanded (on threads in jobs, lines that are not whole among them, or row
// by row where a job fails or reads a template that may change), the script is byte for byte
// what appending row after row gives, the failure is the same, and the gauge stands at the last row
// appended whole. A template or script that may only be used on the caller's thread is.
TEST_P(ManyRows, GiveTheScriptOfAppendingRowAfterRow) {
  const ManyRowsCase& c = GetParam();
  TListTable table;
  FillManyRows(c, table);
  const RowAfterRow expected = AppendRowAfterRow(c.template_lines, table);
  test::TempDir dir;
  for (const bool plain_template : {false, true}) {
    for (const ScriptKind kind : {ScriptKind::kText, ScriptKind::kPlain, ScriptKind::kSave}) {
      SCOPED_TRACE(std::string(plain_template ? "plain template, " : "text template, ") +
                   kScriptKindNames[static_cast<int>(kind)]);
      const TTextLines text_template = TemplateOf(c.template_lines);
      test::PlainEditorLines plain_template_lines(std::string(text_template.Text()));
      const IEditorLines& script_template =
          plain_template ? static_cast<const IEditorLines&>(plain_template_lines) : text_template;
      TTextLines text_script("left from before\r\n");
      test::PlainEditorLines plain_script("left from before\r\n");
      const std::string saved = dir.File("skript.bat");
      // Blocks small enough that some lines are held and some written straight through.
      TStreamedSave save(saved, 64);
      IEditorLines* const scripts[] = {&text_script, &plain_script, &save};
      IEditorLines& script = *scripts[static_cast<int>(kind)];
      TGaugeModel gauge;
      std::string failure;
      try {
        GenerateScript(script_template, script, table, gauge);
      } catch (const Exception& e) {
        failure = FailureOf(e);
      }
      EXPECT_EQ(failure, expected.failure);
      if (kind == ScriptKind::kSave) {
        save.Finish();
        EXPECT_TRUE(test::ReadFileBytes(saved) == SavedBytes(expected.text))
            << "the saved scripts differ";
      } else {
        const std::string_view text =
            kind == ScriptKind::kPlain ? plain_script.lines.Text() : text_script.Text();
        EXPECT_TRUE(text == expected.text) << "the scripts differ";
      }
      EXPECT_EQ(gauge.MaxValue(), c.rows);
      EXPECT_EQ(gauge.Progress(), expected.last_whole_row);
      EXPECT_FALSE(plain_template_lines.UsedOnAnotherThread());
      EXPECT_FALSE(plain_script.UsedOnAnotherThread());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyRows, ::testing::ValuesIn(kManyRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vindrel

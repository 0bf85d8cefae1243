// TBlockExpansion hands the script what appending row after row gives: each job's rows are in
// the script, in job order, by the time done follows the job; every job is expanded once, lines
// that are not whole and all, but for the one that fails, which is expanded again row by row on
// the caller's thread (as every job is whose template may change); and a failure ends the run
// there.
#include "core/texts/BlockExpansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"
#include "core/lists/ListTable.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/TextLines.h"
#include "support/PlainEditorLines.h"

namespace vindrel {
namespace {

using namespace std::string_literals;

struct RowRun {
  int first;
  int last;
};

constexpr int kJobRows = 7;

// The job that holds row (jobs of kJobRows rows from row 1).
int JobOf(int row) {
  return (row - 1) / kJobRows;
}

struct JobsCase {
  const char* name;
  int rows;
  int first_written;       // the rows before it were never written
  std::set<int> odd_rows;  // rows whose column 0 makes no whole line
  std::vector<std::string> template_lines;
};

void PrintTo(const JobsCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kOddCells[] = {"a\nb", "x\0y"s, "x\r\0"s, "\ny", "x\r", "\r\n"};

void Fill(const JobsCase& c, TListTable& table) {
  table.SetColCount(2);
  table.SetRowCount(c.rows + 1);
  int odd = 0;
  for (int row = c.first_written; row <= c.rows; ++row) {
    table.SetCell(0, row,
                  c.odd_rows.count(row) != 0 ? kOddCells[odd++ % std::size(kOddCells)]
                                             : "r" + std::to_string(row));
    table.SetCell(1, row, "c" + std::to_string(row));
  }
}

TTextLines TemplateOf(const std::vector<std::string>& lines) {
  TTextLines editor;
  for (const std::string& line : lines) editor.AppendLine(line);
  return editor;
}

// What appending row after row leaves: the script's size after each row appended whole, and the
// row that failed (0 for none) with the script's text then.
struct RowAfterRow {
  std::vector<std::size_t> size_after;  // [row], [0] the size before the first row
  int failed_row = 0;
  std::string failure;
  std::string text;
};

RowAfterRow AppendRowAfterRow(const JobsCase& c, const TListTable& table) {
  const TTextLines script_template = TemplateOf(c.template_lines);
  TTextLines script;
  TRowExpansion expansion(script_template, script);
  RowAfterRow result;
  result.size_after.push_back(0);
  for (int row = 1; row <= c.rows; ++row) {
    try {
      expansion.AppendRow(table, row);
    } catch (const EListError& e) {
      result.failed_row = row;
      result.failure = e.Message();
      break;
    }
    result.size_after.push_back(script.Text().size());
  }
  result.text = script.Text();
  return result;
}

const JobsCase kCases[] = {
    {"WholeLinesOnly", 300, 1, {}, {"echo [00] [01]", "", "x"}},
    {"OddRowsHereAndThere",
     300,
     1,
     {1, 7, 8, 50, 51, 52, 53, 54, 55, 56, 57, 299, 300},
     {"[00]", "<[01]>", ""}},
    {"FailureInAMiddleJob", 300, 150, {}, {"a [00]", "b [-1]"}},
};

class BlockExpansionJobs : public ::testing::TestWithParam<JobsCase> {};

// Jobs of kJobRows rows through TBlockExpansion into a script, once with a template whose lines
// stay as read and once with one that may change (every job then row by row).
TEST_P(BlockExpansionJobs, GiveTheScriptOfRowAfterRowJobByJob) {
  const JobsCase& c = GetParam();
  TListTable table;
  Fill(c, table);
  const RowAfterRow expected = AppendRowAfterRow(c, table);
  const int jobs_done = expected.failed_row == 0 ? JobOf(c.rows) + 1 : JobOf(expected.failed_row);
  for (const bool plain_template : {false, true}) {
    SCOPED_TRACE(plain_template ? "a template that may change" : "a template that stays");
    const TTextLines text_template = TemplateOf(c.template_lines);
    const test::PlainEditorLines plain(std::string(text_template.Text()));
    const IEditorLines& script_template =
        plain_template ? static_cast<const IEditorLines&>(plain) : text_template;
    TTextLines script;
    std::vector<int> done_jobs;
    std::vector<std::size_t> size_at_done;
    std::set<int> row_by_row;
    std::mutex expanded_mutex;
    std::map<int, int> times_expanded;  // [job], on any thread
    const auto expanded = [&](const RowRun& run) {
      const std::lock_guard lock(expanded_mutex);
      ++times_expanded[JobOf(run.first)];
    };
    int next_row = 1;
    std::string failure;
    try {
      TBlockExpansion(script_template, script)
          .Run(
              [&]() -> std::optional<RowRun> {
                if (next_row > c.rows) return std::nullopt;
                const RowRun run{next_row, std::min(next_row + kJobRows - 1, c.rows)};
                next_row = run.last + 1;
                return run;
              },
              [&](const RowRun& run, TRowExpansion& expansion) {
                expanded(run);
                for (int row = run.first; row <= run.last; ++row) expansion.AppendRow(table, row);
              },
              [&](const RowRun& run, TRowExpansion& expansion) {
                expanded(run);
                row_by_row.insert(JobOf(run.first));
                for (int row = run.first; row <= run.last; ++row) expansion.AppendRow(table, row);
              },
              [&](const RowRun& run) {
                done_jobs.push_back(JobOf(run.first));
                size_at_done.push_back(script.Text().size());
              });
    } catch (const EListError& e) {
      failure = e.Message();
    }
    EXPECT_EQ(failure, expected.failure);
    EXPECT_TRUE(script.Text() == expected.text) << "the scripts differ";

    std::vector<int> expected_done;
    std::vector<std::size_t> expected_sizes;
    for (int job = 0; job < jobs_done; ++job) {
      expected_done.push_back(job);
      expected_sizes.push_back(
          expected.size_after[static_cast<std::size_t>(std::min((job + 1) * kJobRows, c.rows))]);
    }
    EXPECT_EQ(done_jobs, expected_done);
    EXPECT_EQ(size_at_done, expected_sizes);

    // Row by row: every job reached with a template that may change; otherwise the one that
    // fails alone, after its expansion on a thread of its own failed. Jobs past it may have been
    // expanded ahead, and are left out.
    std::set<int> expected_row_by_row;
    std::map<int, int> expected_times;
    if (expected.failed_row != 0) {
      expected_row_by_row.insert(JobOf(expected.failed_row));
      expected_times[JobOf(expected.failed_row)] = plain_template ? 1 : 2;
    }
    for (int job = 0; job < jobs_done; ++job) {
      if (plain_template) expected_row_by_row.insert(job);
      expected_times[job] = 1;
    }
    EXPECT_EQ(row_by_row, expected_row_by_row);
    std::map<int, int> times_reached;
    for (const auto& [job, times] : times_expanded) {
      if (expected_times.count(job) != 0) times_reached[job] = times;
    }
    EXPECT_EQ(times_reached, expected_times);
    EXPECT_FALSE(plain.UsedOnAnotherThread());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockExpansionJobs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A template that is the script itself is read anew for every row, the lines appended for the
// rows before included: every row sees the script as appending row after row leaves it.
TEST(BlockExpansion, ATemplateThatIsTheScriptIsReadAnewForEveryRow) {
  TListTable table;
  table.SetColCount(1);
  table.SetRowCount(12);
  for (int row = 1; row <= 11; ++row) table.SetCell(0, row, "r" + std::to_string(row));

  TTextLines expected("t [00]\r\n");
  TRowExpansion expansion(expected, expected);
  for (int row = 1; row <= 11; ++row) expansion.AppendRow(table, row);

  TTextLines script("t [00]\r\n");
  int next_row = 1;
  TBlockExpansion(script, script)
      .Run(
          [&]() -> std::optional<RowRun> {
            if (next_row > 11) return std::nullopt;
            const RowRun run{next_row, std::min(next_row + 2, 11)};
            next_row = run.last + 1;
            return run;
          },
          [](const RowRun&, TRowExpansion&) { ADD_FAILURE() << "expanded apart from the script"; },
          [&table](const RowRun& run, TRowExpansion& rows) {
            for (int row = run.first; row <= run.last; ++row) rows.AppendRow(table, row);
          },
          [](const RowRun&) {});
  EXPECT_EQ(script.LineCount(), 1 << 11);
  EXPECT_TRUE(script.Text() == expected.Text()) << "the scripts differ";
}

}  // namespace
}  // namespace vindrel

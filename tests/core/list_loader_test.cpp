#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "support/FakeFileDialog.h"
#include "support/FaultyFileSystem.h"
#include "support/ForwardingFileSystem.h"
#include "support/PlatformErrors.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using test::FakeFileDialog;

// Everything a load can change, as seen from outside: the counts, the cells of a generous area
// around the shown one, and the gauge.
struct Snapshot {
  int cols, rows, fixed_rows, max_value, progress;
  std::vector<std::vector<std::string>> cells;  // [row][col], rows 0..11, cols 0..11
  bool operator==(const Snapshot&) const = default;
};

// How a load ended: loaded, or ended early by a cancelled dialog or a refused list.
enum class Outcome { kLoaded, kAborted };

class ListLoaderTest : public ::testing::Test {
 protected:
  ListLoaderTest() : gauge([this] { drawn.push_back(gauge.Progress()); }) {}

  // Loads a file holding bytes through a confirming dialog.
  Outcome Load(const std::string& bytes) { return LoadNamed(dir.Write("list.skv", bytes)); }

  Outcome LoadNamed(const std::string& path, IFileSystem& fs = SystemFileSystem()) {
    FakeFileDialog dialog(true, path);
    return Run(dialog, fs);
  }

  Outcome Run(FakeFileDialog& dialog, IFileSystem& fs = SystemFileSystem()) {
    try {
      LoadListFile(dialog, table, gauge, fs);
    } catch (const EAbort&) {
      return Outcome::kAborted;
    } catch (const EListRefused&) {
      return Outcome::kAborted;
    }
    return Outcome::kLoaded;
  }

  Snapshot Take() const {
    Snapshot s{table.ColCount(), table.RowCount(), table.FixedRows(),
               gauge.MaxValue(), gauge.Progress(), {}};
    for (int row = 0; row < 12; ++row) {
      auto& line = s.cells.emplace_back();
      for (int col = 0; col < 12; ++col) line.emplace_back(table.GetCell(col, row));
    }
    return s;
  }

  // The data rows 1..RowCount-1 within ColCount, as the grid shows them.
  std::vector<std::vector<std::string>> Shown() const {
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row < table.RowCount(); ++row) {
      auto& line = rows.emplace_back();
      for (int col = 0; col < table.ColCount(); ++col) line.emplace_back(table.GetCell(col, row));
    }
    return rows;
  }

  test::TempDir dir;
  TListTable table;
  std::vector<int> drawn;  // Progress at every redraw of the gauge
  TGaugeModel gauge;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(ListLoaderTest, SingleLineFilesCutAtEverySemicolon) {
  const struct {
    const char* bytes;
    Rows rows;
  } cases[] = {
      {"a;b;c", {{"a", "b", "c"}}},
      {"x;;y", {{"x", "", "y"}}},
      {";", {{"", ""}}},
      {"a;b;", {{"a", "b", ""}}},
      {"\"one;two\";three", {{"\"one", "two\"", "three"}}},  // quotes are ordinary characters
      {" a\t; b ", {{" a\t", " b "}}},
      {"a;b;c\r\n", {{"a", "b", "c"}}},
      {"ab;:cdef;:gh;ij:;:", {{"ab", ":cdef", ":gh", "ij:", ":"}}},  // ':' follows ';' in a word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(Load(c.bytes), Outcome::kLoaded);
    EXPECT_EQ(Shown(), c.rows);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(gauge.MaxValue(), 1);
    EXPECT_EQ(gauge.Progress(), 1);
  }
}

// The field count goes eight bytes at a time: a ';' counts once whatever byte follows it in its
// word, also the byte one above it (':'), and a line with such pairs matches a line without.
TEST_F(ListLoaderTest, EveryByteAfterASemicolonIsNoSemicolon) {
  for (int b = 1; b < 256; ++b) {
    if (b == ';' || b == '\r' || b == 0x1A) continue;  // a field break, a line end, the end
    const std::string after(1, static_cast<char>(b));
    const std::string line = "ab;" + after + "cd;" + after + after + "efgh;" + after + "ijklmnop";
    SCOPED_TRACE(b);
    ASSERT_EQ(Load(line + "\r\nw;x;y;z\r\n"), Outcome::kLoaded);
    EXPECT_EQ(table.ColCount(), 4);
    EXPECT_EQ(Shown(), (Rows{{"ab", after + "cd", after + after + "efgh", after + "ijklmnop"},
                             {"w", "x", "y", "z"}}));
  }
}

TEST_F(ListLoaderTest, HeaderLabelsTheColumnsWithTwoDigits) {
  ASSERT_EQ(Load("a;b;c"), Outcome::kLoaded);
  EXPECT_EQ(table.ColCount(), 3);
  EXPECT_EQ(table.GetCell(0, 0), "00");
  EXPECT_EQ(table.GetCell(1, 0), "01");
  EXPECT_EQ(table.GetCell(2, 0), "02");
  EXPECT_EQ(table.GetCell(3, 0), "");
  EXPECT_EQ(table.FixedRows(), 1);
}

TEST_F(ListLoaderTest, NinetyNineFieldsLoadAHundredAreRefused) {
  const std::string fields99(98, ';');
  ASSERT_EQ(Load(fields99 + "\r\n" + fields99), Outcome::kLoaded);
  EXPECT_EQ(table.ColCount(), 99);
  EXPECT_EQ(table.RowCount(), 3);
  for (int col = 0; col < 99; ++col) {
    EXPECT_EQ(table.GetCell(col, 0), std::string(col < 10 ? "0" : "").append(std::to_string(col)));
  }
  EXPECT_EQ(table.GetCell(99, 0), "");
  EXPECT_EQ(table.GetCell(99, 1), "");

  const Snapshot before = Take();
  EXPECT_EQ(Load(std::string(99, ';')), Outcome::kAborted);
  EXPECT_EQ(Take(), before);
}

TEST_F(ListLoaderTest, EmptyFileLeavesOneHeaderRowThatIsNoLongerFixed) {
  for (const char* bytes : {"", "\x1a",
                            "\x1a"
                            "a;b\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    TListTable fresh;
    TGaugeModel fresh_gauge;
    FakeFileDialog dialog(true, dir.Write("empty.skv", bytes));
    LoadListFile(dialog, fresh, fresh_gauge);
    EXPECT_EQ(fresh.ColCount(), 1);
    EXPECT_EQ(fresh.GetCell(0, 0), "00");
    EXPECT_EQ(fresh.RowCount(), 1);
    EXPECT_EQ(fresh.FixedRows(), 0);
    EXPECT_EQ(fresh_gauge.MaxValue(), 0);
    EXPECT_EQ(fresh_gauge.Progress(), 0);
  }
  ASSERT_EQ(Load(""), Outcome::kLoaded);
  EXPECT_EQ(table.FixedRows(), 0);
  // Once lowered, the header row stays an ordinary row for any later list.
  ASSERT_EQ(Load("a\r\nb\r\nc"), Outcome::kLoaded);
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(table.FixedRows(), 0);
}

TEST_F(ListLoaderTest, GaugeRunsFromZeroToTheLineCount) {
  gauge.SetProgress(3);
  drawn.clear();
  ASSERT_EQ(Load("1;a\r\n2;b\r\n3;c\r\n4;d\r\n"), Outcome::kLoaded);
  // The new maximum redraws at the old position, then every row moves it by a quarter.
  EXPECT_EQ(drawn, (std::vector<int>{3, 0, 1, 2, 3, 4}));
  EXPECT_EQ(gauge.MaxValue(), 4);
  EXPECT_EQ(Shown(), (Rows{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}));
}

TEST_F(ListLoaderTest, LineWithOtherFieldCountChangesOnlyColumnsAndHeader) {
  ASSERT_EQ(Load("a;b;c;d;e\r\nf;g;h;i;j"), Outcome::kLoaded);
  gauge.SetProgress(1);
  for (const char* bytes : {"p;q\r\nr;s;t\r\nu;v", "p;q\r\nr\r\nu;v", "p;q\r\nr;s\r\nu;v;w;x"}) {
    SCOPED_TRACE(bytes);
    Snapshot expected = Take();
    expected.cols = 2;
    EXPECT_EQ(Load(bytes), Outcome::kAborted);
    EXPECT_EQ(Take(), expected);
  }
  EXPECT_EQ(table.GetCell(0, 0), "00");
  EXPECT_EQ(table.GetCell(4, 0), "04");  // the earlier labels stay stored
  EXPECT_EQ(table.GetCell(0, 1), "a");
  EXPECT_EQ(gauge.Progress(), 1);
}

TEST_F(ListLoaderTest, LineEndsDecideTheLines) {
  const struct {
    const char* bytes;
    bool loads;
    Rows rows;
  } cases[] = {
      // Two line ends at the end make an empty last line of one field.
      {"a;b\r\nc;d\r\n\r\n", false, {{"z", ""}}},
      {"a\r\nb\r\n\r\n", true, {{"a"}, {"b"}, {""}}},
      // LF alone ends no line: the whole file is one line.
      {"a;b\nc;d\n", true, {{"a", "b\nc", "d\n"}}},
      {"a\rb\r\nc", true, {{"a"}, {"b"}, {"c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ASSERT_EQ(Load("z"), Outcome::kLoaded);
    EXPECT_EQ(Load(c.bytes), c.loads ? Outcome::kLoaded : Outcome::kAborted);
    EXPECT_EQ(Shown(), c.rows);
  }
}

TEST_F(ListLoaderTest, LfOnlyFileCountsEverySemicolonOfTheFile) {
  std::string bytes;
  for (int line = 0; line < 20; ++line) bytes += "a;b;c;d;e;f\n";  // 100 fields in all
  const Snapshot before = Take();
  EXPECT_EQ(Load(bytes), Outcome::kAborted);
  EXPECT_EQ(Take(), before);
}

TEST_F(ListLoaderTest, ShorterListLeavesTheLongerOnesCellsStored) {
  ASSERT_EQ(Load("a1;b1;c1;d1;e1\r\na2;b2;c2;d2;e2\r\na3;b3;c3;d3;e3\r\na4;b4;c4;d4;e4\r\n"),
            Outcome::kLoaded);
  ASSERT_EQ(Load("x1;y1\r\nx2;y2\r\n"), Outcome::kLoaded);
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(Shown(), (Rows{{"x1", "y1"}, {"x2", "y2"}}));
  EXPECT_EQ(table.GetCell(3, 2), "d2");
  EXPECT_EQ(table.GetCell(0, 4), "a4");
  EXPECT_EQ(table.GetCell(2, 0), "02");
  EXPECT_EQ(table.GetCell(99, 1), "");
  EXPECT_THROW(table.GetCell(-1, 2), EListError);
}

TEST_F(ListLoaderTest, EmptyFieldsOverwriteEarlierText) {
  ASSERT_EQ(Load("a;b;c\r\nd;e;f"), Outcome::kLoaded);
  ASSERT_EQ(Load(";;\r\n;x;"), Outcome::kLoaded);
  EXPECT_EQ(Shown(), (Rows{{"", "", ""}, {"", "x", ""}}));
}

TEST_F(ListLoaderTest, CancelledDialogOrMissingFileChangesNothing) {
  ASSERT_EQ(Load("a;b"), Outcome::kLoaded);
  const Snapshot before = Take();

  FakeFileDialog cancelled(false, dir.Write("other.skv", "x;y;z"));
  EXPECT_EQ(Run(cancelled), Outcome::kAborted);
  EXPECT_EQ(cancelled.ExecuteCalls(), 1);
  EXPECT_EQ(Take(), before);

  for (const std::string& name : {dir.File("missing.skv"), dir.Path(), std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadNamed(name), Outcome::kAborted);
    EXPECT_EQ(Take(), before);
  }
}

// A file access on which the list file is replaced by another one from the n-th open on, as if
// another program rewrote it between two passes.
class TReplacingFileSystem final : public TForwardingFileSystem {
 public:
  TReplacingFileSystem(int from_open, std::string replacement)
      : TForwardingFileSystem(SystemFileSystem()),
        from_open_(from_open),
        replacement_(std::move(replacement)) {}

  int OpenForReading(const std::string& path, std::unique_ptr<IReadableFile>& file) override {
    return inner().OpenForReading(++opens_ >= from_open_ ? replacement_ : path, file);
  }

 private:
  int from_open_;
  std::string replacement_;
  int opens_ = 0;
};

// The last pass stores what it reads without checking again: extra fields go into the columns
// after the shown ones, extra lines into the rows after them, and the gauge stops at its maximum.
TEST_F(ListLoaderTest, FileChangedBeforeTheLastPassIsStoredAsRead) {
  ASSERT_EQ(Load("o1;o2;o3;o4\r\no5;o6;o7;o8\r\no9;o10;o11;o12\r\n"), Outcome::kLoaded);
  const std::string path = dir.Write("list.skv", "a;b\r\nc;d\r\n");
  TReplacingFileSystem changed(3, dir.Write("changed.skv", "A;B;C\r\nD\r\nE;F\r\nG;H\r\n"));
  ASSERT_EQ(LoadNamed(path, changed), Outcome::kLoaded);
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(Shown(), (Rows{{"A", "B"}, {"D", "o6"}}));
  EXPECT_EQ(table.GetCell(2, 1), "C");
  EXPECT_EQ(table.GetCell(2, 2), "o7");  // a line that lost fields leaves the rest as it was
  EXPECT_EQ(table.GetCell(0, 3), "E");
  EXPECT_EQ(table.GetCell(1, 3), "F");
  EXPECT_EQ(table.GetCell(2, 3), "o11");
  EXPECT_EQ(table.GetCell(0, 4), "G");
  EXPECT_EQ(gauge.MaxValue(), 2);
  EXPECT_EQ(gauge.Progress(), 2);
}

// The file access fails at one step; what the steps before it changed stays changed.
class ListLoaderFailureTest : public ListLoaderTest {
 protected:
  // Loads an earlier list of 100 lines of five fields, so that a failed load shows what it kept.
  void LoadEarlierList() {
    std::string bytes;
    for (int line = 1; line <= 100; ++line) {
      bytes += "old" + std::to_string(line) + ";b;c;d;e\r\n";
    }
    ASSERT_EQ(Load(bytes), Outcome::kLoaded);
  }

  // Loads path with the faults set on faulty; gives the EInOutError message, or "" for none.
  std::string LoadFailing(const std::string& path) {
    try {
      LoadNamed(path, faulty);
    } catch (const EInOutError& error) {
      return error.Message();
    }
    return "";
  }

  TFaultyFileSystem faulty;
};

TEST_F(ListLoaderFailureTest, FailingOpenOfEachPass) {
  LoadEarlierList();
  const std::string path = dir.Write("new.skv", "n1;x\r\nn2;y\r\nn3;z\r\n");
  const Snapshot earlier = Take();

  Snapshot header_only = earlier;
  header_only.cols = 2;
  Snapshot partly = header_only;
  partly.rows = 4;
  partly.max_value = 3;
  partly.progress = 0;
  const Snapshot* expected[] = {&earlier, &header_only, &partly};

  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    faulty.Reset();
    faulty.FailAt(FsCall::kOpen, pass, test::kDenied);
    EXPECT_EQ(LoadFailing(path), "File access denied");
    EXPECT_EQ(Take(), *expected[pass - 1]);
    EXPECT_EQ(faulty.Count(FsCall::kClose), pass - 1);
  }
}

// A list of 1000-byte lines spans several blocks of the file; a read that fails in the middle of
// pass 3 leaves the rows read before it stored and the rest as they were.
TEST_F(ListLoaderFailureTest, FailingReadInTheLastPassLeavesAPartlyLoadedList) {
  LoadEarlierList();
  std::string bytes;
  for (int line = 1; line <= 200; ++line) {
    std::string text = "new" + std::to_string(line) + ";";
    text.resize(15998, 'x');  // several read blocks
    bytes += text + "\r\n";
  }
  const std::string path = dir.Write("new.skv", bytes);

  // A clean run into another table first, to learn how many reads each pass takes.
  {
    TListTable other;
    TGaugeModel other_gauge;
    FakeFileDialog dialog(true, path);
    LoadListFile(dialog, other, other_gauge, faulty);
  }
  const int reads = faulty.Count(FsCall::kRead);
  ASSERT_EQ(faulty.Count(FsCall::kOpen), 3);
  ASSERT_EQ(faulty.Count(FsCall::kClose), 3);

  // Pass 1 reads one block; passes 2 and 3 read the file alike.
  const int per_pass = (reads - 1) / 2;
  ASSERT_GE(per_pass, 3);
  faulty.Reset();
  faulty.FailAt(FsCall::kRead, 1 + per_pass + 2, test::kIoError);
  EXPECT_EQ(LoadFailing(path), EInOutError::MessageFor(IoCodeOf(test::kIoError)));
  EXPECT_EQ(faulty.Count(FsCall::kOpen), faulty.Count(FsCall::kClose));

  const int stored = gauge.Progress();
  EXPECT_GT(stored, 0);
  ASSERT_LT(stored, 100);
  EXPECT_EQ(gauge.MaxValue(), 200);
  EXPECT_EQ(table.RowCount(), 201);
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.GetCell(0, stored), "new" + std::to_string(stored));
  EXPECT_EQ(table.GetCell(0, stored + 1), "old" + std::to_string(stored + 1));
  EXPECT_EQ(table.GetCell(1, stored + 1), "b");
  EXPECT_EQ(table.GetCell(2, 1), "c");  // beyond the new columns: the earlier list's

  // Nothing was left open: the same file loads again at once.
  faulty.Reset();
  ASSERT_EQ(LoadFailing(path), "");
  EXPECT_EQ(gauge.Progress(), 200);
  EXPECT_EQ(table.GetCell(0, 200), "new200");
}

// Pass 2 reads on past a bad line, so a read failing after it is still reported.
TEST_F(ListLoaderFailureTest, CheckPassReadsToTheEndAfterAMismatch) {
  LoadEarlierList();
  std::string bytes = "a;b\r\nmismatch\r\n";
  for (int line = 0; line < 3000; ++line) bytes += std::string(997, 'x') + ";\r\n";
  const std::string path = dir.Write("new.skv", bytes);
  ASSERT_EQ(LoadFailing(path), "");  // refused silently
  const int reads = faulty.Count(FsCall::kRead);
  ASSERT_GE(reads, 4);
  faulty.Reset();
  faulty.FailAt(FsCall::kRead, reads - 1, test::kIoError);
  EXPECT_EQ(LoadFailing(path), EInOutError::MessageFor(IoCodeOf(test::kIoError)));
}

}  // namespace
}  // namespace vindrel

// Files and names a user should not choose, chosen anyway: things that are no file (a folder, a
// FIFO, a device that never ends), a huge line, a very long list, binary bytes, a file of nothing
// but Ctrl-Z, and names with wildcards, blanks, quotes or bytes that are no UTF-8. Each must end
// in its defined state, without hanging, without running out of memory and without a crash.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/FakeFileDialog.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using test::FakeFileDialog;
using test::FolderNames;
using Names = std::vector<std::string>;

// How an operation ended: "" when it completed, "refused" when the list was refused for its
// shape or absence, else the message.
constexpr const char* kRefused = "refused";

// The existence test's rule for a name without wildcards, taken from the file itself: no folder,
// and a last-write time from 1980 to 2107 in local time (a device may carry the time 0).
bool PassesTheExistenceTest(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  struct tm local {};
  if (localtime_r(&info.st_mtime, &local) == nullptr) return false;
  return local.tm_year + 1900 >= 1980 && local.tm_year + 1900 <= 2107;
}

class BadInput : public ::testing::Test {
 protected:
  BadInput() : script_template("earlier\r\ntemplate\r\n") {
    // An earlier list, so that a refused load shows it kept everything.
    FakeFileDialog dialog(true, dir.Write("earlier.skv", "e1;f1\r\ne2;f2\r\n"));
    LoadListFile(dialog, table, gauge);
  }

  std::string LoadList(const std::string& path) {
    FakeFileDialog dialog(true, path);
    try {
      LoadListFile(dialog, table, gauge);
    } catch (const EListRefused&) {
      return kRefused;
    } catch (const EInOutError& error) {
      return error.Message();
    }
    return "";
  }

  std::string OpenTemplate(const std::string& path) {
    FakeFileDialog dialog(true, path);
    try {
      OpenTemplateFile(dialog, script_template);
    } catch (const EInOutError& error) {
      return error.Message();
    }
    return "";
  }

  std::string Save(const std::string& path, const TTextLines& editor) {
    FakeFileDialog dialog(true, path);
    try {
      SaveLinesFile(dialog, editor);
    } catch (const EInOutError& error) {
      return error.Message();
    }
    return "";
  }

  // The earlier list, untouched.
  void ExpectEarlierList() const {
    EXPECT_EQ(table.ColCount(), 2);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.GetCell(0, 1), "e1");
    EXPECT_EQ(table.GetCell(1, 2), "f2");
    EXPECT_EQ(gauge.MaxValue(), 2);
    EXPECT_EQ(gauge.Progress(), 2);
  }

  test::TempDir dir;
  TListTable table;
  TGaugeModel gauge;
  TTextLines script_template;
};

// Things that are no file are refused as a file that cannot be opened ("File access denied",
// code 5) before a byte is read, so that nothing waits for a writer or reads forever. A folder
// chosen as a list fails the existence test first and is refused silently, as a list that is
// not there.
TEST_F(BadInput, FoldersFifosAndDevicesAreRefused) {
  const std::string fifo = dir.File("pipe.skv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.File("folder.skv");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string denied = EInOutError::MessageFor(io::kAccessDenied);

  struct Case {
    std::string path;
    std::string as_list;
  };
  const Case cases[] = {
      {folder, kRefused},
      {fifo, denied},
      {"/dev/zero", PassesTheExistenceTest("/dev/zero") ? denied : kRefused},
      {"/dev/null", PassesTheExistenceTest("/dev/null") ? denied : kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LoadList(c.path), c.as_list);
    ExpectEarlierList();
    EXPECT_EQ(OpenTemplate(c.path), denied);
    EXPECT_EQ(script_template.Text(), "earlier\r\ntemplate\r\n");
  }
  // A folder cannot be saved over either.
  EXPECT_EQ(Save(folder, script_template), denied);
  EXPECT_EQ(FolderNames(dir.Path()), (Names{"earlier.skv", "folder.skv", "pipe.skv"}));
}

// The size of the huge line: VINDREL_BIG_LINE_MB megabytes (20 unless set).
std::size_t BigLineBytes() {
  const char* mb = std::getenv("VINDREL_BIG_LINE_MB");
  return static_cast<std::size_t>(mb != nullptr ? std::atol(mb) : 20) << 20;
}

// One line of many megabytes loads as one row of three long cells and opens as one template
// line; it is read piece by piece, never the whole file besides the line.
TEST_F(BadInput, ASingleHugeLine) {
  const std::size_t size = BigLineBytes();
  std::string line(size, 'x');
  line[size / 3] = ';';
  line[2 * size / 3] = ';';
  const std::string path = dir.Write("huge.skv", line + "\r\n");

  EXPECT_EQ(LoadList(path), "");
  EXPECT_EQ(table.ColCount(), 3);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.GetCell(0, 1).size(), size / 3);
  EXPECT_EQ(table.GetCell(2, 1).size(), size - 2 * size / 3 - 1);
  EXPECT_EQ(gauge.Progress(), 1);

  EXPECT_EQ(OpenTemplate(path), "");
  EXPECT_EQ(script_template.LineCount(), 1);
  EXPECT_EQ(script_template.Text().size(), size + 2);
  EXPECT_EQ(script_template.Text(), line + "\r\n");
}

// Two million short lines load whole, also past the rows a grid of the classic library could
// hold (1,048,559): this table keeps them all.
TEST_F(BadInput, TwoMillionLines) {
  constexpr int kLines = 2'000'000;
  std::string bytes;
  bytes.reserve(kLines * 12);
  for (int k = 1; k <= kLines; ++k) {
    bytes += std::to_string(k);
    bytes += ";v\r\n";
  }
  EXPECT_EQ(LoadList(dir.Write("long.skv", bytes)), "");
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.RowCount(), kLines + 1);
  EXPECT_EQ(gauge.MaxValue(), kLines);
  EXPECT_EQ(gauge.Progress(), kLines);
  for (int row : {1, 1'048'559, 1'048'560, kLines}) {
    EXPECT_EQ(table.GetCell(0, row), std::to_string(row));
    EXPECT_EQ(table.GetCell(1, row), "v");
  }
  EXPECT_EQ(table.GetCell(0, kLines + 1), "");
}

// Bytes 0 to 255 in order: the data ends at the Ctrl-Z (26); the CR at 13 ends the first line,
// which holds a NUL and an LF. The list stores both lines as they are; the editor cannot hold
// a NUL, so the first line adds nothing and the second comes in whole.
TEST_F(BadInput, BinaryBytes) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const std::string path = dir.Write("binary.skv", bytes);
  const std::string first = bytes.substr(0, 13);
  const std::string second = bytes.substr(14, 12);

  EXPECT_EQ(LoadList(path), "");
  EXPECT_EQ(table.ColCount(), 1);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.GetCell(0, 1), first);
  EXPECT_EQ(table.GetCell(0, 2), second);
  EXPECT_EQ(table.GetCell(1, 2), "f2");  // beyond the new list: the earlier one's

  EXPECT_EQ(OpenTemplate(path), "");
  EXPECT_EQ(script_template.Text(), second + "\r\n");
}

// A megabyte of random bytes: whatever the loader and the editor make of it, both end in a
// state of their own rules and the editor holds no NUL.
TEST_F(BadInput, RandomBytes) {
  std::mt19937 random(20261216);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  bytes[0] = 'a';  // no Ctrl-Z before the first bytes
  const std::string path = dir.Write("random.skv", bytes);

  const std::string outcome = LoadList(path);
  EXPECT_TRUE(outcome == "" || outcome == kRefused) << outcome;
  EXPECT_EQ(OpenTemplate(path), "");
  EXPECT_EQ(script_template.Text().find('\0'), std::string::npos);
  EXPECT_GE(script_template.LineCount(), 1);
}

// A file of nothing but Ctrl-Z is empty: an empty list, an empty template.
TEST_F(BadInput, OnlyCtrlZ) {
  const std::string path = dir.Write("ctrlz.skv", std::string(1000, '\x1A'));
  EXPECT_EQ(LoadList(path), "");
  EXPECT_EQ(table.ColCount(), 1);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.FixedRows(), 0);
  EXPECT_EQ(table.GetCell(0, 0), "00");
  EXPECT_EQ(gauge.MaxValue(), 0);
  EXPECT_EQ(gauge.Progress(), 0);

  EXPECT_EQ(OpenTemplate(path), "");
  EXPECT_EQ(script_template.LineCount(), 0);
}

// Names are taken byte for byte: wildcards, blanks, quotes, a semicolon and bytes that are no
// UTF-8 all name the file they spell, to load, to open and to save, with nothing left beside.
TEST_F(BadInput, OddNamesNameTheFileTheySpell) {
  const std::string names[] = {
      "a*b.skv",      "a?b.skv",   "with blanks .skv", " leading blank.skv",
      "quote\"d.skv", "apos'.skv", "semi;colon",       "\xFF\xFE\x80 latin1 \xE5\xE4\xF6.skv",
      "back\\slash",  "-dash.skv",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    test::TempDir folder;
    const std::string path = folder.Write(name, "x;y\r\n");
    EXPECT_EQ(LoadList(path), "");
    EXPECT_EQ(table.GetCell(1, 1), "y");
    EXPECT_EQ(OpenTemplate(path), "");
    EXPECT_EQ(script_template.Text(), "x;y\r\n");

    const TTextLines saved("saved\r\n");
    EXPECT_EQ(Save(path, saved), "");
    EXPECT_EQ(test::ReadFileBytes(path), "saved\r\n");
    EXPECT_EQ(FolderNames(folder.Path()), Names{name});
  }
}

// A wildcard name whose first match is another file passes the existence test, but the name
// itself is opened: "File not found", and the list is kept. One that matches nothing is no list.
TEST_F(BadInput, WildcardNameMatchingAnotherFile) {
  dir.Write("abc.skv", "x;y\r\n");
  EXPECT_EQ(LoadList(dir.File("a*.skv")), EInOutError::MessageFor(io::kFileNotFound));
  ExpectEarlierList();
  EXPECT_EQ(LoadList(dir.File("z*.skv")), kRefused);
  ExpectEarlierList();
  EXPECT_EQ(OpenTemplate(dir.File("a*.skv")), EInOutError::MessageFor(io::kFileNotFound));
  EXPECT_EQ(script_template.Text(), "earlier\r\ntemplate\r\n");
}

}  // namespace
}  // namespace vindrel

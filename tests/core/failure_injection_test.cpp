// Every file step of every operation made to fail in turn: the n-th open, read, write, sync,
// rename or close fails with a chosen error, for n = 1, 2, ... until the operation completes
// without reaching n. After each run the end state must be the one the failing step leaves: the
// message, the table, the editors and the gauge; a saved-over file byte for byte as it was; no
// temporary file beside it; and no file descriptor left open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"
#include "support/FakeFileDialog.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderListing.h"
#include "support/TempDir.h"

#ifdef VINDREL_HAVE_BATCH
#include "batch/BatchRun.h"
#endif

namespace vindrel {
namespace {

using test::FakeFileDialog;
using test::FolderNames;
using test::ReadFileBytes;
using Names = std::vector<std::string>;

// One kind of failing call, the error it fails with and the message the user then reads.
struct FaultCase {
  const char* label;
  FsCall kind;
  int error;
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.label;
}

std::string SystemCode(int error) {
  return "I/O error " + std::to_string(1000 + error);
}

std::vector<FaultCase> FaultCases() {
  return {
      {"OpenDenied", FsCall::kOpen, EACCES, "File access denied"},
      {"OpenTooMany", FsCall::kOpen, EMFILE, "Too many open files"},
      {"ReadIo", FsCall::kRead, EIO, SystemCode(EIO)},
      {"WriteDiskFull", FsCall::kWrite, ENOSPC, "I/O error 112"},
      {"SyncIo", FsCall::kSync, EIO, SystemCode(EIO)},
      {"RenameCrossDevice", FsCall::kRename, EXDEV, SystemCode(EXDEV)},
      {"CloseIo", FsCall::kClose, EIO, SystemCode(EIO)},
  };
}

// The descriptors this process has open now.
int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// Lines of `size` bytes starting with prefix + number, cut into fields by `fields - 1` ";".
std::vector<std::string> MakeLines(const std::string& prefix, int count, int fields,
                                   std::size_t size) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    std::string line = prefix + std::to_string(k);
    line.resize(size - (fields - 1), 'x');
    for (int f = 1; f < fields; ++f) line += ';';
    lines.push_back(line);
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) bytes += lines[i] + "\r\n";
  return bytes;
}

// How many lines of a file read in blocks are whole before the block that the failing read
// should have fetched: those whose CR lies in the blocks already read.
std::size_t LinesBefore(const std::vector<std::string>& lines, std::size_t bytes_read) {
  std::size_t end = 0, whole = 0;
  for (const std::string& line : lines) {
    end += line.size();  // offset of its CR
    if (end >= bytes_read) break;
    ++whole;
    end += 2;
  }
  return whole;
}

class FailureInjection : public ::testing::TestWithParam<FaultCase> {
 protected:
  // Runs run once for n = 1, 2, ... with the n-th call of the case's kind of faulty failing,
  // until the operation no longer reaches n. run gives true when the operation failed. Gives how
  // many runs failed.
  int WalkEveryStep(const std::function<bool()>& run) {
    const FaultCase& fault = GetParam();
    int failed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("failing call " + std::to_string(n));
      faulty.Reset();
      faulty.FailAt(fault.kind, n, fault.error);
      const int descriptors = OpenDescriptors();
      const bool failure = run();
      EXPECT_EQ(OpenDescriptors(), descriptors);
      if (failure) ++failed;
      if (faulty.Count(fault.kind) < n) break;
      if (n == 1000) {
        ADD_FAILURE() << "the operation does not end";
        break;
      }
    }
    return failed;
  }

  // The number of calls of the case's kind in the last run: the failing one, when it failed.
  int Reached() const { return faulty.Count(GetParam().kind); }

  test::TempDir dir;
  TFaultyFileSystem faulty;
};

// Loading a list over an earlier, wider one: the pass whose step failed decides what changed.
TEST_P(FailureInjection, LoadingAList) {
  std::vector<std::string> earlier;
  for (int k = 1; k <= 100; ++k) {
    const std::string n = std::to_string(k);
    earlier.push_back("old" + n + ";b" + n + ";c" + n + ";d" + n + ";e" + n);
  }
  const std::vector<std::string> lines = MakeLines("new", 200, 3, 16000);  // several blocks
  const std::string earlier_path = dir.Write("earlier.skv", JoinCrLf(earlier, earlier.size()));
  const std::string path = dir.Write("list.skv", JoinCrLf(lines, lines.size()));

  // A clean run learns how many reads a pass takes: one for pass 1, the same for passes 2 and 3.
  int reads_per_pass = 0;
  {
    TFaultyFileSystem counting;
    TListTable table;
    TGaugeModel gauge;
    FakeFileDialog dialog(true, path);
    LoadListFile(dialog, table, gauge, counting);
    ASSERT_EQ(counting.Count(FsCall::kOpen), 3);
    reads_per_pass = (counting.Count(FsCall::kRead) - 1) / 2;
    ASSERT_GE(reads_per_pass, 3);
  }
  const std::size_t block = kListReadBlock;

  const int failed = WalkEveryStep([&] {
    TListTable table;
    TGaugeModel gauge;
    {
      FakeFileDialog dialog(true, earlier_path);
      LoadListFile(dialog, table, gauge);
    }
    std::string message;
    try {
      FakeFileDialog dialog(true, path);
      LoadListFile(dialog, table, gauge, faulty);
    } catch (const EInOutError& error) {
      message = error.Message();
    }

    // The pass that ran last (4: none failed), and how many rows it stored.
    const int pass = message.empty() ? 4 : faulty.Count(FsCall::kOpen);
    std::size_t stored = 0;
    if (pass == 4) {
      stored = lines.size();
    } else {
      EXPECT_EQ(message, GetParam().message);
      if (pass == 3 && GetParam().kind == FsCall::kRead) {
        stored = LinesBefore(lines, (Reached() - 2 - reads_per_pass) * block);
      } else if (pass == 3 && GetParam().kind == FsCall::kClose) {
        stored = lines.size();
      }
    }
    SCOPED_TRACE("pass " + std::to_string(pass) + ", rows stored " + std::to_string(stored));

    EXPECT_EQ(table.ColCount(), pass == 1 ? 5 : 3);
    EXPECT_EQ(table.RowCount(), pass <= 2 ? 101 : 201);
    EXPECT_EQ(table.FixedRows(), 1);
    EXPECT_EQ(gauge.MaxValue(), pass <= 2 ? 100 : 200);
    EXPECT_EQ(gauge.Progress(), pass <= 2 ? 100 : static_cast<int>(stored));
    for (int col = 0; col < 5; ++col) {
      EXPECT_EQ(table.GetCell(col, 0), "0" + std::to_string(col));
    }
    std::string first_wrong;
    for (int row = 1; row <= 202 && first_wrong.empty(); ++row) {
      std::vector<std::string> want(6);
      if (row <= 100) {
        const std::string n = std::to_string(row);
        want = {"old" + n, "b" + n, "c" + n, "d" + n, "e" + n, ""};
      }
      if (row <= static_cast<int>(stored)) {
        const std::string& line = lines[row - 1];
        want[0] = line.substr(0, line.size() - 2);
        want[1] = want[2] = "";
      }
      for (int col = 0; col < 6 && first_wrong.empty(); ++col) {
        if (table.GetCell(col, row) != want[col]) {
          first_wrong = "column " + std::to_string(col) + ", row " + std::to_string(row);
        }
      }
    }
    EXPECT_EQ(first_wrong, "");
    return !message.empty();
  });
  const FsCall kind = GetParam().kind;
  EXPECT_EQ(failed > 0, kind == FsCall::kOpen || kind == FsCall::kRead);
}

// Opening a template: the editor keeps its text when the open fails, and holds the lines read
// before a later failure.
TEST_P(FailureInjection, OpeningATemplate) {
  const std::vector<std::string> lines = MakeLines("t", 150, 1, 1000);
  const std::string path = dir.Write("mall.skt", JoinCrLf(lines, lines.size()));
  const std::string before = "earlier\r\ntemplate\r\n";

  const int failed = WalkEveryStep([&] {
    TTextLines editor(before);
    FakeFileDialog dialog(true, path);
    std::string message;
    try {
      OpenTemplateFile(dialog, editor, faulty);
    } catch (const EInOutError& error) {
      message = error.Message();
    }
    if (message.empty()) {
      EXPECT_EQ(editor.Text(), JoinCrLf(lines, lines.size()));
      return false;
    }
    EXPECT_EQ(message, GetParam().message);
    switch (GetParam().kind) {
      case FsCall::kOpen:
        EXPECT_EQ(editor.Text(), before);
        break;
      case FsCall::kRead:
        EXPECT_EQ(
            editor.Text(),
            JoinCrLf(lines, LinesBefore(lines, (Reached() - 1) * TLineFile::kDefaultBlockSize)));
        break;
      default:
        EXPECT_EQ(editor.Text(), JoinCrLf(lines, lines.size()));
    }
    EXPECT_EQ(FolderNames(dir.Path()), Names{"mall.skt"});
    return true;
  });
  EXPECT_EQ(failed > 0, GetParam().kind == FsCall::kOpen || GetParam().kind == FsCall::kRead);
}

// Saving a template or a script over an earlier file (replaced by a new one, or written in place
// where a second hard link keeps it from being replaced), or under a new name: a failed save
// leaves the earlier file byte for byte (or no file), a save that succeeds leaves the new
// content, and never is anything left beside it. The editor is only read.
struct SaveCase {
  const char* name;
  bool earlier_file;
  bool linked;                  // a second name for the earlier file, in another folder
  std::vector<FsCall> failing;  // the kinds of step whose failure this road reports
};

class SaveFailureInjection : public FailureInjection {
 protected:
  void WalkSave(const SaveCase& save) {
    const std::vector<std::string> lines = MakeLines("echo ", 300, 1, 700);  // several blocks
    const std::string text = JoinCrLf(lines, lines.size());
    const std::string earlier = "the earlier file\r\n";
    const std::string path = dir.File(save.name);

    test::TempDir other;
    const std::string link = other.File("link");
    const int failed = WalkEveryStep([&] {
      if (save.earlier_file) dir.Write(save.name, earlier);
      if (save.linked) {
        EXPECT_EQ(::link(path.c_str(), link.c_str()), 0);
      }
      const TTextLines editor(text);
      FakeFileDialog dialog(true, path);
      std::string message;
      try {
        SaveLinesFile(dialog, editor, faulty);
      } catch (const EInOutError& error) {
        message = error.Message();
      }
      EXPECT_EQ(editor.Text(), text);
      if (message.empty()) {
        EXPECT_EQ(ReadFileBytes(path), text);
        if (save.linked) {
          EXPECT_EQ(ReadFileBytes(link), text);
        }
        EXPECT_EQ(FolderNames(dir.Path()), Names{save.name});
      } else {
        EXPECT_EQ(message, GetParam().message);
        if (save.earlier_file) {
          EXPECT_EQ(ReadFileBytes(path), earlier);
          if (save.linked) {
            EXPECT_EQ(ReadFileBytes(link), earlier);
          }
          EXPECT_EQ(FolderNames(dir.Path()), Names{save.name});
        } else {
          EXPECT_EQ(FolderNames(dir.Path()), Names{});
        }
      }
      std::remove(path.c_str());
      std::remove(link.c_str());
      return !message.empty();
    });
    const bool reported =
        std::find(save.failing.begin(), save.failing.end(), GetParam().kind) != save.failing.end();
    EXPECT_EQ(failed > 0, reported);
  }
};

constexpr FsCall kOpen = FsCall::kOpen, kRead = FsCall::kRead, kWrite = FsCall::kWrite,
                 kSync = FsCall::kSync, kRename = FsCall::kRename;

// Replacing an earlier file: a full disk beside it sends the save in place, which succeeds.
TEST_P(SaveFailureInjection, SavingATemplateOverAnEarlierFile) {
  WalkSave({"mall.skt", true, false, {kOpen, kSync, kRename}});
}
TEST_P(SaveFailureInjection, SavingAScriptOverAnEarlierFile) {
  WalkSave({"skript.bat", true, false, {kOpen, kSync, kRename}});
}
TEST_P(SaveFailureInjection, SavingAScriptInPlaceOverAnEarlierFile) {
  WalkSave({"skript.bat", true, true, {kOpen, kRead, kWrite, kSync}});
}
TEST_P(SaveFailureInjection, SavingAScriptUnderANewName) {
  WalkSave({"skript.bat", false, false, {kOpen, kWrite, kSync, kRename}});
}

#ifdef VINDREL_HAVE_BATCH
// The batch command, in this process: it either writes the whole script and ends with 0, or
// ends with 1, tells the failure as the error box would, and leaves the output file as it was.
TEST_P(FailureInjection, TheBatchCommand) {
  const std::vector<std::string> list = MakeLines("row", 200, 3, 1000);
  const std::string list_path = dir.Write("list.skv", JoinCrLf(list, list.size()));
  const std::string template_path = dir.Write("mall.skt", "echo [00]\r\nrem [02]\r\n");
  const std::string output = dir.File("skript.bat");
  std::string script;
  for (const std::string& line : list) {
    script += "echo " + line.substr(0, line.size() - 2) + "\r\nrem \r\n";
  }
  const std::string earlier = "the earlier script\r\n";
  TBatchArguments args;
  args.list = list_path;
  args.script_template = template_path;
  args.output = output;

  const int failed = WalkEveryStep([&] {
    dir.Write("skript.bat", earlier);
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = open_memstream(&err_text, &err_size);
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    const int status = RunBatchCommand(args, out, err, false, faulty);
    std::fclose(err);
    std::fclose(out);
    const std::string said(err_text, err_size);
    std::free(err_text);
    std::free(out_text);

    EXPECT_EQ(out_size, 0u);
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"list.skv", "mall.skt", "skript.bat"}));
    if (status == 0) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(ReadFileBytes(output), script);
      return false;
    }
    EXPECT_EQ(status, 1);
    // The failing file by the name it was given, what the system said, and the box's message.
    const std::string detail =
        ": " + std::string(std::strerror(GetParam().error)) + " (" + GetParam().message + ").\n";
    const bool names_a_file = said == "vindrel-batch: " + list_path + detail ||
                              said == "vindrel-batch: " + template_path + detail ||
                              said == "vindrel-batch: " + output + detail;
    EXPECT_TRUE(names_a_file) << said;
    EXPECT_EQ(ReadFileBytes(output), earlier);
    return true;
  });
  // Its output replaces an earlier file: a full disk beside it sends the save in place, and
  // nothing is reported once the new file has its name.
  const FsCall kind = GetParam().kind;
  EXPECT_EQ(failed > 0, kind != FsCall::kWrite && kind != FsCall::kClose);
}
#endif

INSTANTIATE_TEST_SUITE_P(Steps, FailureInjection, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.label); });
INSTANTIATE_TEST_SUITE_P(Steps, SaveFailureInjection, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vindrel

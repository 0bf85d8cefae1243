/*
 * Checks how a template file is read into an editor and how an editor's lines are saved, with a
 * fake dialog that supplies the file name and either accepts or cancels. The files are real ones
 * in a fresh folder per test; a faulty file system is passed in where a read, write or open has to
 * fail. Results are judged by the editor's text, by the bytes on disk and, with an editor that
 * records its calls, by which calls were made and in what order.
 */
#include "core/texts/TemplateFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/texts/TextLines.h"
#include "support/FakeFileDialog.h"
#include "support/FaultyFileSystem.h"
#include "support/PlatformErrors.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using namespace std::string_literals;
using test::FakeFileDialog;
using test::ReadFileBytes;
using Lines = std::vector<std::string>;

// On a RecordingEditor this adds to the recorded calls, so tests compare those first.
Lines AllLines(const IEditorLines& editor) {
  Lines lines;
  for (int i = 0, count = editor.LineCount(); i < count; ++i) lines.push_back(editor.LineAt(i));
  return lines;
}

// An editor that notes every call made to it, over a TTextLines that keeps its text.
class RecordingEditor : public IEditorLines {
 public:
  // The starting text goes directly into lines_ and leaves no entry in calls.
  explicit RecordingEditor(std::string text = {}) : lines_(std::move(text)) {}
  int LineCount() const override {
    calls.push_back("LineCount");
    return lines_.LineCount();
  }
  std::string LineAt(int i) const override {
    calls.push_back("LineAt " + std::to_string(i));
    return lines_.LineAt(i);
  }
  void AppendLine(std::string_view s) override {
    calls.push_back("AppendLine " + std::string(s));
    lines_.AppendLine(s);
  }
  void ClearLines() override {
    calls.push_back("ClearLines");
    lines_.ClearLines();
  }
  // Mutable because the const methods LineCount and LineAt are recorded too.
  mutable std::vector<std::string> calls;

 private:
  TTextLines lines_;
};

class TemplateFiles : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(TemplateFiles, OpenReadsEachLineOfTheFileIntoTheClearedEditor) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string editor_text;
  };
  // Each line read becomes one append to an emptied editor, which ends it with CR LF: "a\r\nb\rc"
  // gives a, b and c, each with a break. The NUL case differs: appending "p\0q" leaves "p" without
  // a break, so the next append has to put one before "r" and adds none after it. The Ctrl-Z
  // literal is in two parts because the "c" after \x1a would otherwise be read as another hex
  // digit.
  const Case cases[] = {
      {"CR LF and a lone CR end lines", "a\r\nb\rc", "a\r\nb\r\nc\r\n"},
      {"an empty last line", "a\r\n\r\n", "a\r\n\r\n"},
      {"a lone LF stays inside its line", "x\ny\nz\r\n", "x\ny\nz\r\n"},
      {"nothing after a Ctrl-Z",
       "a\r\nb\x1a"
       "c\r\nd",
       "a\r\nb\r\n"},
      {"a NUL cuts its line and the break after it", "p\0q\r\nr"s, "p\r\nr"},
      {"an empty file", "", ""},
      {"bytes pass unchanged", "\xef\xbb\xbf\xe5\x80\xff", "\xef\xbb\xbf\xe5\x80\xff\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileDialog dialog(true, dir_.Write("mall.skt", c.bytes));
    // The earlier text would show up in the comparison if the editor were not cleared.
    TTextLines editor("typed before\r\nand kept nowhere");
    OpenTemplateFile(dialog, editor);
    EXPECT_EQ(editor.Text(), c.editor_text);
  }
}

TEST_F(TemplateFiles, OpenClearsOnceAndAppendsOncePerLineRead) {
  FakeFileDialog dialog(true, dir_.Write("mall.skt", "a\r\n\r\nb\nc"));
  RecordingEditor editor("old");
  OpenTemplateFile(dialog, editor);
  // A lone LF does not end a line of the file, so "b\nc" arrives in a single append.
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"ClearLines", "AppendLine a", "AppendLine ",
                                                    "AppendLine b\nc"}));
}

TEST_F(TemplateFiles, OpenLeavesTheEditorAloneWhenTheFileDoesNotOpen) {
  struct Case {
    const char* what;
    std::string name;
    const char* message;
  };
  // A missing file and a missing folder are told apart by their messages.
  const Case cases[] = {
      {"a missing file", dir_.File("missing.skt"), "File not found"},
      {"a missing folder", dir_.File("no folder/mall.skt"), "Invalid filename"},
      {"a folder", dir_.Path(), "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileDialog dialog(true, c.name);
    RecordingEditor editor("kept\r\n");
    try {
      OpenTemplateFile(dialog, editor);
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // No recorded call means that the file is opened before the editor is cleared; otherwise a
    // failed open would lose the user's text.
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_EQ(AllLines(editor), Lines{"kept"});
  }
}

TEST_F(TemplateFiles, ACancelledDialogTouchesNothing) {
  const std::string skt = dir_.Write("mall.skt", "from file\r\n");
  const std::string bat = dir_.Write("skript.bat", "old script\r\n");
  FakeFileDialog open_dialog(false, skt);
  FakeFileDialog save_dialog(false, bat);
  RecordingEditor editor("typed");
  OpenTemplateFile(open_dialog, editor);
  SaveLinesFile(save_dialog, editor);
  // Not even LineCount may be called once the dialog is cancelled.
  EXPECT_TRUE(editor.calls.empty());
  EXPECT_EQ(ReadFileBytes(bat), "old script\r\n");
  EXPECT_EQ(open_dialog.ExecuteCalls(), 1);
  EXPECT_EQ(save_dialog.ExecuteCalls(), 1);
}

TEST_F(TemplateFiles, AReadFailureKeepsTheLinesAppendedBeforeIt) {
  // Three lines of 40 000 bytes: the second line needs a second block of the file.
  const std::string line(40000, 'x');
  FakeFileDialog dialog(true, dir_.Write("mall.skt", line + "\r\n" + line + "\r\n" + line));
  TTextLines editor("old text");
  TFaultyFileSystem faulty;
  // The first read completes line one; the second fails with line two still unfinished, so that
  // part never reaches the editor.
  faulty.FailAt(FsCall::kRead, 2, test::kDenied);
  {
    try {
      OpenTemplateFile(dialog, editor, faulty);
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), "File access denied");
    }
  }
  // The old text is gone as well, since clearing comes before the first append.
  EXPECT_EQ(AllLines(editor), Lines{line});
  // The file was released: it opens again at once.
  OpenTemplateFile(dialog, editor);
  // Three lines and not four: the second open clears the line left by the failed one.
  EXPECT_EQ(editor.LineCount(), 3);
}

TEST_F(TemplateFiles, SaveWritesEachLineWithCrLf) {
  struct Case {
    const char* what;
    std::string editor_text;
    std::string bytes;
  };
  // Saving goes by the editor's idea of a line, where a lone LF is a break, unlike when a file is
  // opened: "x\ry\nz" is saved as three lines. A Ctrl-Z byte is written like any other, though
  // opening stops at one.
  const Case cases[] = {
      {"a last line without a break", "a\r\nb", "a\r\nb\r\n"},
      {"a last line with a break", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"an empty line", "a\r\n\r\n", "a\r\n\r\n"},
      {"lone CR and LF break lines in the editor", "x\ry\nz", "x\r\ny\r\nz\r\n"},
      {"an editor without lines", "", ""},
      {"bytes pass unchanged", "\xe5\x1a\xff", "\xe5\x1a\xff\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Over an earlier, longer file of the same name: its content is replaced.
    FakeFileDialog dialog(true, dir_.Write("skript.bat", std::string(1000, 'o')));
    const TTextLines editor(c.editor_text);
    SaveLinesFile(dialog, editor);
    EXPECT_EQ(ReadFileBytes(dialog.FileName()), c.bytes);
  }
}

TEST_F(TemplateFiles, SaveTakesLineCountOnceAndEachLineOnceAndChangesNothing) {
  FakeFileDialog dialog(true, dir_.File("mall.skt"));
  // A const editor rules out changes through AppendLine or ClearLines at compile time, and its
  // calls can still be recorded.
  const RecordingEditor editor("a\r\nb\r\nc");
  SaveLinesFile(dialog, editor);
  EXPECT_EQ(editor.calls,
            (std::vector<std::string>{"LineCount", "LineAt 0", "LineAt 1", "LineAt 2"}));
  EXPECT_EQ(AllLines(editor), (Lines{"a", "b", "c"}));
}

TEST_F(TemplateFiles, ASavedTemplateOpensAgainWithTheSameLines) {
  // At 100,004 bytes this line does not fit in one block of the file and has to be joined from
  // several reads.
  const std::string long_line = std::string(100000, 'L') + "[01]";
  FakeFileDialog dialog(true, dir_.File("mall.skt"));
  TTextLines saved;
  // The empty line at the end checks that a final "\r\n\r\n" comes back as a line of its own and
  // is not taken for the end of the one before.
  for (const std::string& line : {"echo [00]"s, ""s, long_line, "\xe5\xe4\xf6"s, ""s}) {
    saved.AppendLine(line);
  }
  SaveLinesFile(dialog, saved);
  TTextLines opened("something else");
  OpenTemplateFile(dialog, opened);
  EXPECT_EQ(AllLines(opened), AllLines(saved));
  // Equal lines alone would not show a difference in the last break, since "a" and "a\r\n" both
  // hold one line.
  EXPECT_EQ(opened.Text(), saved.Text());
}

TEST_F(TemplateFiles, AFailedSaveKeepsTheEarlierFile) {
  const std::string existing = dir_.Write("skript.bat", "earlier\r\n");
  struct Case {
    const char* what;
    FsCall call;
    int error;
    const char* message;
  };
  // The full disk reads as 112, the Windows number, on POSIX too, where the injected error is
  // ENOSPC.
  const Case cases[] = {
      {"a full disk while writing", FsCall::kWrite, test::kDiskFull, "I/O error 112"},
      {"no right to create", FsCall::kOpen, test::kDenied, "File access denied"},
  };
  const TTextLines editor(std::string(200000, 's') + "\r\nmore\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases aim at the same file, so the first failure must leave it whole for the second.
    FakeFileDialog dialog(true, existing);
    TFaultyFileSystem faulty;
    faulty.FailFrom(c.call, 1, c.error);
    {
      try {
        SaveLinesFile(dialog, editor, faulty);
        ADD_FAILURE() << "no EInOutError";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
    EXPECT_EQ(ReadFileBytes(existing), "earlier\r\n");
  }
  // No stray file is left beside it.
  int files = 0;
  // Counting every entry would reveal an unfinished file left in the folder by either failed save.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(TemplateFiles, SaveIntoAMissingFolderFails) {
  FakeFileDialog dialog(true, dir_.File("no folder/skript.bat"));
  const TTextLines editor("a");
  try {
    SaveLinesFile(dialog, editor);
    // FAIL leaves the test at once, while the ADD_FAILURE used in the loops above lets the
    // remaining checks run.
    FAIL() << "no EInOutError";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Invalid filename");
  }
}

}  // namespace
}  // namespace vindrel

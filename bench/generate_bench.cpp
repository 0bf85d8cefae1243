// Times the road from a large list to a saved script: load a list of 1,000,000 lines with 10
// fields, generate a 3-line template over it into an in-memory editor, and save the script.
// The same expansion done by mawk from the same list is timed beside it, and both outputs are
// compared byte for byte. Prints figures; checks nothing else.
//
//   generate_bench [lines]   (default 1000000)

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/FileDialog.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/ScriptGenerator.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"

namespace vindrel {
namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so changing the system time during a run cannot distort a figure.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A dialog that always confirms the one name it was given.
class FixedDialog : public IFileDialog {
 public:
  explicit FixedDialog(std::string name) : name_(std::move(name)) {}
  bool Execute() override { return true; }
  std::string FileName() const override { return name_; }

 private:
  std::string name_;
};

// Owns a fresh temporary folder for as long as the object lives; the destructor removes the folder
// with whatever the run left in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and it
    // holds the real folder name afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vindrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error_code, remove_all reports a failure there instead of throwing out of the
    // destructor; the result is ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Lines of 10 fields of varied lengths, as a spreadsheet would export paths and names.
void WriteList(const std::string& path, int lines) {
  std::string out;
  // With six-digit row numbers a line takes at most 108 bytes, so 120 per line spares the string
  // from regrowing.
  out.reserve(static_cast<std::size_t>(lines) * 120);
  for (int r = 0; r < lines; ++r) {
    const std::string n = std::to_string(r);
    // Row 7 starts "item7;C:\data\set7;file_7;", and its eighth field is "flag2" because 7 % 5 is
    // 2.
    out += "item" + n + ";C:\\data\\set" + std::to_string(r % 97) + ";file_" + n + ";";
    out += "D:\\in\\" + std::to_string(r % 13) + ";name" + n + ";E:\\out;copy_" + n + ";";
    // Every fifth row leaves column 07 empty, so the expansion also meets an empty cell.
    out += (r % 5 == 0 ? "" : "flag" + std::to_string(r % 5)) + ";tmp" + n + ".tmp;";
    // These three bytes are not valid UTF-8, so the outputs match only if both sides pass them
    // through unchanged. The space also ends the last hex escape.
    out += "\xe5\xe4\xf6 " + n + "\r\n";
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The template, and an awk program that expands it the same way ($1 is column 00).
const char* const kTemplate[] = {
    "echo [00] [+1] [ 2]",
    "copy \"[03]\\[04].txt\" \"[05]\\[06].bak\"",
    "if exist [08] del [08] [09]! [$7]",
};

// Awk fields count from 1, so [+1], [ 2] and [$7] are matched by $2, $3 and $8. A change to
// kTemplate needs the same change here, or the byte comparison fails.
const char* const kAwkProgram =
    "{\n"
    "  print \"echo \" $1 \" \" $2 \" \" $3\n"
    "  print \"copy \\\"\" $4 \"\\\\\" $5 \".txt\\\" \\\"\" $6 \"\\\\\" $7 \".bak\\\"\"\n"
    "  print \"if exist \" $9 \" del \" $9 \" \" $10 \"! \" $8\n"
    "}\n";

}  // namespace
}  // namespace vindrel

int main(int argc, char** argv) {
  using namespace vindrel;
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // Declared before everything that uses its paths; each return from main then deletes the list,
  // the program and both outputs.
  ScratchFolder folder;
  const std::string list_path = folder.File("lista.skv");
  const std::string script_path = folder.File("skript.bat");
  const std::string awk_program_path = folder.File("expand.awk");
  const std::string awk_output_path = folder.File("awk.bat");

  auto start = Clock::now();
  WriteList(list_path, lines);
  const double make_seconds = SecondsSince(start);
  struct stat info {};
  stat(list_path.c_str(), &info);
  std::printf("list: %d lines x 10 fields, %.1f MB (written in %.2f s)\n", lines,
              static_cast<double>(info.st_size) / 1e6, make_seconds);

  TListTable table;
  TGaugeModel list_gauge;
  FixedDialog list_dialog(list_path);
  start = Clock::now();
  LoadListFile(list_dialog, table, list_gauge);
  std::printf("load list (LoadListFile, 3 passes):      %7.3f s  (RowCount %d)\n",
              SecondsSince(start), table.RowCount());

  TTextLines script_template;
  for (const char* line : kTemplate) script_template.AppendLine(line);
  TTextLines script;
  TGaugeModel script_gauge;
  start = Clock::now();
  GenerateScript(script_template, script, table, script_gauge);
  // Taken before the printf, so that counting the lines and fetching the text are not timed.
  const double generate_seconds = SecondsSince(start);
  std::printf("generate (GenerateScript into TTextLines): %7.3f s  (%d script lines, %.1f MB)\n",
              generate_seconds, script.LineCount(),
              static_cast<double>(script.Text().size()) / 1e6);

  FixedDialog save_dialog(script_path);
  start = Clock::now();
  SaveLinesFile(save_dialog, script);
  const double save_seconds = SecondsSince(start);
  std::printf("save script (SaveLinesFile):              %7.3f s\n", save_seconds);

  {
    // The inner scope closes the stream, which flushes the program to disk before mawk reads it.
    std::ofstream awk(awk_program_path, std::ios::binary | std::ios::trunc);
    awk << kAwkProgram;
  }
  // RS and ORS are both CRLF: the list's line ends stay out of $10, and each print ends in CRLF.
  const std::string command = "mawk -F';' -v RS='\\r\\n' -v ORS='\\r\\n' -f '" + awk_program_path +
                              "' '" + list_path + "' > '" + awk_output_path + "'";
  start = Clock::now();
  const int status = std::system(command.c_str());
  const double awk_seconds = SecondsSince(start);
  // This is a wait status, not a plain exit code: a shell that cannot find mawk exits with 127,
  // which Linux shows here as 32512.
  if (status != 0) {
    std::printf("mawk failed (status %d)\n", status);
    return 1;
  }
  std::printf("mawk -F';' (same expansion, to a file):   %7.3f s\n", awk_seconds);
  // Loading is left out of our sum, while mawk's time includes reading the list. For example, 0.6
  // s + 0.2 s against 1.6 s prints 0.50x.
  std::printf("generate + save: %.3f s, %.2fx the time of mawk\n", generate_seconds + save_seconds,
              (generate_seconds + save_seconds) / awk_seconds);

  const std::string ours = ReadAll(script_path);
  const std::string theirs = ReadAll(awk_output_path);
  if (ours == theirs) {
    std::printf("outputs are byte-identical (%zu bytes)\n", ours.size());
    return 0;
  }
  // Ends as the length of the common prefix, counted from 0; if one output is merely cut short,
  // that is the shorter one's size.
  std::size_t at = 0;
  while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
  std::printf("outputs DIFFER: %zu vs %zu bytes, first difference at byte %zu\n", ours.size(),
              theirs.size(), at);
  return 1;
}

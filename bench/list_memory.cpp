// Measures what loading a large list costs: writes a synthetic list of 1,000,000 lines with 10
// fields of 8 to 24 bytes each (about 170 MB) to a scratch file, loads it with LoadListFile, and
// prints the file size, the load time, the peak resident memory (getrusage and VmHWM) and the
// memory the loaded table holds beyond the file's bytes. Prints figures; checks nothing else.
//
//   list_memory [lines] [fields]   (defaults 1000000 and 10)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/base/FileDialog.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"

namespace vindrel {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A dialog that always confirms the one name it was given.
class ConfirmingDialog : public IFileDialog {
 public:
  explicit ConfirmingDialog(std::string name) : name_(std::move(name)) {}
  bool Execute() override { return true; }
  std::string FileName() const override { return name_; }

 private:
  std::string name_;
};

// A line of /proc/self/status in bytes, e.g. "VmHWM:" or "VmRSS:"; 0 when it cannot be read.
long long StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size()) * 1024;
  }
  return 0;
}

long long MaxRssBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Writes the list without holding it in memory; gives the bytes of cell text it holds.
long long WriteList(const std::string& path, long lines, int fields) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> length_of(8, 24);
  std::uniform_int_distribution<int> letter_of(0, 35);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string line;
  long long text = 0;
  for (long n = 0; n < lines; ++n) {
    line.clear();
    for (int f = 0; f < fields; ++f) {
      if (f > 0) line += ';';
      const int length = length_of(random);
      for (int i = 0; i < length; ++i) line += kLetters[letter_of(random)];
      text += length;
    }
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
  return text;
}

// Seconds to allocate bytes in pieces blocks and write to each once: what the first touch of
// that much memory costs on this machine, whatever holds it.
double TouchFreshMemory(long long bytes, long pieces) {
  if (pieces <= 0 || bytes <= 0) return 0;
  const std::size_t piece = static_cast<std::size_t>(bytes / pieces);
  std::vector<char*> blocks(static_cast<std::size_t>(pieces));
  const auto start = std::chrono::steady_clock::now();
  for (char*& block : blocks) {
    block = static_cast<char*>(std::malloc(piece));
    if (block != nullptr) std::memset(block, 1, piece);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (char* block : blocks) std::free(block);
  return seconds;
}

int Run(long lines, int fields) {
  std::string folder = (std::filesystem::temp_directory_path() / "vindrel-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string path = folder + "/list.skv";
  const long long text = WriteList(path, lines, fields);
  const long long file_size = static_cast<long long>(std::filesystem::file_size(path));

  TListTable table;
  TGaugeModel gauge;
  ConfirmingDialog dialog(path);
  const long long rss_before = StatusBytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  LoadListFile(dialog, table, gauge);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long rss_after = StatusBytes("VmRSS:");
  const long long hwm = StatusBytes("VmHWM:");
  const long long max_rss = MaxRssBytes();

  // One plain read of the file line by line, for comparison: the load reads it two and a bit
  // times.
  const auto read_start = std::chrono::steady_clock::now();
  TLineFile file;
  std::string line;
  long long read_lines = 0;
  file.OpenForReading(path);
  while (!file.AtEnd()) {
    file.ReadNextLine(line);
    ++read_lines;
  }
  file.FlushAndClose();
  const double read_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - read_start).count();

  std::filesystem::remove_all(folder);

  const long long held = rss_after - rss_before;
  const double touch_seconds = TouchFreshMemory(held, lines);
  std::printf("list: %ld lines x %d fields, rows %d, cols %d, gauge %d/%d\n", lines, fields,
              table.RowCount() - 1, table.ColCount(), gauge.Progress(), gauge.MaxValue());
  std::printf("file size          %12lld bytes  %8.1f MiB\n", file_size, file_size / kMiB);
  std::printf("cell text          %12lld bytes  %8.1f MiB\n", text, text / kMiB);
  std::printf("load time          %12.3f s     %8.1f MiB/s\n", seconds, file_size / kMiB / seconds);
  std::printf("one read pass      %12.3f s     %8.1f MiB/s  (%lld lines)\n", read_seconds,
              file_size / kMiB / read_seconds, read_lines);
  std::printf(
      "fresh memory       %12.3f s     to allocate and touch as many bytes in as many "
      "pieces as rows (page-fault floor)\n",
      touch_seconds);
  std::printf("resident before    %12lld bytes  %8.1f MiB\n", rss_before, rss_before / kMiB);
  std::printf("resident after     %12lld bytes  %8.1f MiB\n", rss_after, rss_after / kMiB);
  std::printf("peak (ru_maxrss)   %12lld bytes  %8.1f MiB\n", max_rss, max_rss / kMiB);
  std::printf("peak (VmHWM)       %12lld bytes  %8.1f MiB\n", hwm, hwm / kMiB);
  std::printf("held by the table  %12lld bytes  %8.1f MiB  = %.2f x file size\n", held, held / kMiB,
              static_cast<double>(held) / file_size);
  std::printf("overhead over file %12lld bytes  %8.1f MiB  = %.2f x file size\n", held - file_size,
              (held - file_size) / kMiB, static_cast<double>(held - file_size) / file_size);
  std::printf("overhead over text %12lld bytes  %8.1f MiB  = %.1f bytes per cell\n", held - text,
              (held - text) / kMiB, static_cast<double>(held - text) / (lines * fields));
  return 0;
}

}  // namespace
}  // namespace vindrel

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int fields = argc > 2 ? std::atoi(argv[2]) : 10;
  if (lines < 0 || fields < 1 || fields > 99) {
    std::fprintf(stderr, "usage: list_memory [lines] [fields 1..99]\n");
    return 2;
  }
  return vindrel::Run(lines, fields);
}

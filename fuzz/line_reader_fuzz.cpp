// The line reader over any bytes, any block size and short reads: it must give the lines of a
// plain splitter wherever the blocks split the data, then nothing more, and let the file go.
//
// Input: byte 0 chooses the block size (1 to 256), byte 1 the most bytes one read hands out
// (bits 0-4, 0: a whole block) and whether the file is the rest repeated until it is long enough
// to be read ahead on a thread of its own (bit 7: lines then cross many blocks read there); the
// rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/LineFile.h"
#include "support/Check.h"
#include "support/MemoryFileSystem.h"
#include "support/ReferenceLines.h"

using vindrel::TLineFile;
using vindrel::TMemoryFileSystem;
using vindrel::fuzz::SplitFileLines;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block = 1 + data[0];
  const std::size_t read_limit = data[1] % 32;
  const bool long_file = (data[1] & 0x80) != 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (long_file && !bytes.empty()) {
    // Past the blocks read in turn (16 blocks, at least the default block): read ahead.
    const std::size_t past = TLineFile::kDefaultBlockSize + 7 * block;
    const std::string once = bytes;
    while (bytes.size() < past) bytes += once;
  }
  const std::vector<std::string> expected = SplitFileLines(bytes);

  TMemoryFileSystem fs;
  fs.Put("/in/file.skv", bytes);
  fs.SetReadLimit(read_limit);
  TLineFile file(&fs, block);

  // The read loop: every line once, in order, then AtEnd stays true and lines read empty.
  file.OpenForReading("/in/file.skv");
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadNextLine());
  FUZZ_CHECK(lines == expected);
  FUZZ_CHECK(file.AtEnd());
  FUZZ_CHECK(file.ReadNextLine().empty());
  FUZZ_CHECK(file.AtEnd());
  file.FlushAndClose();
  FUZZ_CHECK(!file.IsOpen());
  FUZZ_CHECK(fs.OpenCount() == 0);

  // The same file opened again by the same handle, read without AtEnd (as a first-line peek
  // does) and with AtEnd asked twice: the same lines, then empty texts.
  file.OpenForReading("/in/file.skv");
  std::string line;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i % 2 == 1) {
      FUZZ_CHECK(!file.AtEnd());
      FUZZ_CHECK(!file.AtEnd());
    }
    file.ReadNextLine(line);
    FUZZ_CHECK(line == expected[i]);
  }
  file.ReadNextLine(line);
  FUZZ_CHECK(line.empty());
  FUZZ_CHECK(file.AtEnd());
  file.FlushAndClose();
  FUZZ_CHECK(fs.OpenCount() == 0);
  return 0;
}

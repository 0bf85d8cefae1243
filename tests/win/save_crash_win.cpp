// Saves ended by force at moments spread across the save, on every Windows road, and what each
// leaves: the target must hold its old or its new content (or, on the in-place road, anything
// while a recovery copy holds the complete old content), a new name must be absent, empty or
// complete, nothing else may stay beside the target, and the next save must report a recovery
// copy that differs from the file.
//
//   save_crash_win save ROAD FOLDER MOMENT   one save of FOLDER\t.bat on ROAD ("replace",
//       "bare-name", "in-place", "new-name"), its folder made afresh first. MOMENT "step:N"
//       stops before the save's N-th system step and says "<paused>"; "time" says "<start>" as
//       the save begins; "count" says "<done steps=N us=D>" at its end (D: the save's time).
//   save_crash_win check ROAD FOLDER         judges what a killed save left: one line, the
//       outcome and "ok" or "BAD", then the leftovers.
//   save_crash_win terminate SEED TRIALS FOLDER
//       TRIALS saves per road ended by TerminateProcess, half of them at a system step chosen
//       at random, half at a random time within the save; prints every trial and the counts.
//       Exit status 1 when any trial is BAD.
//   Each takes an optional last argument "scale=N": files N times as long (the old one 5.6 KB,
//   the new one 3.4 KB at 1).
//
// tests/win/save_crash_win.sh runs the same saves ended by kill -9 of the wine process.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "support/ForwardingFileSystem.h"

namespace vindrel {
namespace {

const char* const kRoads[] = {"replace", "bare-name", "in-place", "new-name"};
constexpr const char* kTarget = "t.bat";
constexpr const char* kRecoveryMarker = "t.bat.vindrel-recovery-";

// The old file is longer than the new script, so that new content written over it without its
// end set shows as a mix.
// scale multiplies the number of lines (and the block size of the save, so that the number of
// its steps stays about the same).
int scale = 1;

std::vector<std::string> NewLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 100 * scale; ++i) lines.push_back("echo new line " + std::to_string(i));
  return lines;
}

std::string NewContent() {
  std::string bytes;
  for (const std::string& line : NewLines()) bytes += line + "\r\n";
  return bytes;
}

std::string OldContent() {
  std::string bytes;
  for (int i = 0; i < 150 * scale; ++i) {
    bytes += "rem the old file, line " + std::to_string(i) + "\r\n";
  }
  return bytes;
}

void Say(const std::string& text) {
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &wrote,
            nullptr);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

bool ReadAll(const std::string& path, std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return true;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
  return ok && wrote == bytes.size();
}

// Before each system step of the save: counts it, and stops for good before the chosen one.
class TPausingFileSystem final : public IFaultPlan, public TForwardingFileSystem {
 public:
  explicit TPausingFileSystem(int pause_at)
      : TForwardingFileSystem(NewSystemFileSystem(*this)), pause_at_(pause_at) {}
  int Next(FsCall) override {
    if (++steps_ == pause_at_) {
      Say("<paused>");
      Sleep(INFINITE);
    }
    return 0;
  }
  int Steps() const { return steps_; }

 private:
  int pause_at_;
  int steps_ = 0;
};

void SaveScript(IFileSystem& fs, const std::string& name) {
  TLineFile file(&fs, 256 * scale);  // small blocks: many writes to stop between
  file.CreateForWriting(name);
  for (const std::string& line : NewLines()) file.WriteNextLine(line);
  file.FlushAndClose();
}

int Save(const std::string& road, const std::string& folder, const std::string& moment) {
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const std::string& entry : Entries(folder)) {
    SetFileAttributesA((folder + "\\" + entry).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((folder + "\\" + entry).c_str());
  }
  const std::string target = folder + "\\" + kTarget;
  if (road != "new-name" && !WriteAll(target, OldContent())) return 2;
  // Another program's handle that lets the file be written but not replaced.
  const HANDLE held = road == "in-place"
                          ? CreateFileA(target.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE;
  std::string name = target;
  if (road == "bare-name") {
    SetCurrentDirectoryA(folder.c_str());
    name = kTarget;
  }
  const int pause_at = moment.rfind("step:", 0) == 0 ? std::atoi(moment.c_str() + 5) : -1;
  TPausingFileSystem fs(pause_at);
  if (moment == "time") Say("<start>");
  const auto start = std::chrono::steady_clock::now();
  try {
    SaveScript(fs, name);
  } catch (const Exception& error) {
    Say(std::string("<failed: ") + error.what() + ">");
    return 3;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  Say("<done steps=" + std::to_string(fs.Steps()) + " us=" +
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count()) + ">");
  return 0;
}

struct Verdict {
  std::string outcome;
  bool ok = true;
  std::string left;  // names beside the target that should not be there
};

// What the next save says where a recovery copy differs from the file: it must name the copy.
bool NextSaveReports(const std::string& target, const std::string& copy) {
  try {
    TLineFile file;
    file.CreateForWriting(target);
    file.FlushAndClose();
    return false;
  } catch (const Exception& error) {
    return std::string(error.what()).find(copy) != std::string::npos;
  }
}

Verdict Check(const std::string& road, const std::string& folder) {
  Verdict verdict;
  const std::string target = folder + "\\" + kTarget;
  std::string content, copy_content;
  const bool there = ReadAll(target, content);
  std::string copy;
  for (const std::string& entry : Entries(folder)) {
    if (entry == kTarget) continue;
    if (entry.rfind(kRecoveryMarker, 0) == 0 && copy.empty()) {
      copy = folder + "\\" + entry;
    } else {
      verdict.left += " " + entry;
    }
  }
  const bool copy_whole =
      !copy.empty() && ReadAll(copy, copy_content) && copy_content == OldContent();
  if (!there) {
    verdict.outcome = "missing";
    verdict.ok = road == "new-name";
  } else if (content == OldContent() && road != "new-name") {
    verdict.outcome = "old";
  } else if (content == NewContent()) {
    verdict.outcome = "new";
  } else if (content.empty() && road == "new-name") {
    verdict.outcome = "empty";
  } else if (copy_whole) {
    verdict.outcome = "mixed+copy";
  } else {
    verdict.outcome = road == "new-name" ? "cut" : "mixed";
    verdict.ok = false;
  }
  if (!copy.empty()) {
    if (!copy_whole) {
      verdict.outcome += ",bad-copy";
      verdict.ok = false;
    } else if (content != copy_content) {
      const bool reported = NextSaveReports(target, copy);
      verdict.outcome += reported ? ",copy-reported" : ",copy-not-reported";
      verdict.ok = verdict.ok && reported;
    } else {
      verdict.outcome += ",copy";
    }
  }
  if (!verdict.left.empty()) verdict.ok = false;
  return verdict;
}

std::string Describe(const Verdict& verdict) {
  return verdict.outcome + (verdict.ok ? " ok" : " BAD") +
         (verdict.left.empty() ? "" : " left:" + verdict.left);
}

// This program started again as a saver, its standard output read through a pipe.
class Saver {
 public:
  explicit Saver(const std::string& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_write = nullptr;
    if (!CreatePipe(&out_, &out_write, &inherit, 0)) return;
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\" " + arguments;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out_write;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                       &process)) {
      process_ = process.hProcess;
      CloseHandle(process.hThread);
    }
    CloseHandle(out_write);
  }
  ~Saver() {
    if (process_ != nullptr) {
      TerminateProcess(process_, 9);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
    CloseHandle(out_);
  }
  // Reads until the output ends in a marker "<...>"; returns all that was read.
  std::string ReadMarker() {
    std::string said;
    char byte = 0;
    DWORD got = 0;
    while (said.empty() || said.back() != '>') {
      if (!ReadFile(out_, &byte, 1, &got, nullptr) || got == 0) break;
      said += byte;
    }
    return said;
  }
  void Terminate() {
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, INFINITE);
  }

 private:
  HANDLE out_ = nullptr;
  HANDLE process_ = nullptr;
};

void WaitMicroseconds(long long us) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  while (std::chrono::steady_clock::now() < until) {
  }
}

int Terminate(unsigned long long seed, int trials, const std::string& folder) {
  std::printf("TerminateProcess at moments across the save, seed %llu, %d trials per road\n", seed,
              trials);
  std::mt19937_64 random(seed);
  std::map<std::string, std::map<std::string, int>> counts;
  int bad = 0;
  for (const std::string road : kRoads) {
    int steps = 0;
    long long us = 0;
    {
      Saver counting("save " + road + " \"" + folder + "\" count scale=" + std::to_string(scale));
      const std::string said = counting.ReadMarker();
      std::sscanf(said.c_str(), "<done steps=%d us=%lld>", &steps, &us);
    }
    if (steps == 0) {
      std::printf("%s: the save did not run\n", road.c_str());
      return 1;
    }
    for (int trial = 0; trial < trials; ++trial) {
      std::string moment;
      long long delay = 0;
      if (trial % 2 == 0) {
        // Spread evenly: the step trials fall into strata of the steps 1 to steps + 1 (the last
        // one is never reached: the save ends), one random step within each.
        const int strata = (trials + 1) / 2, stratum = trial / 2;
        const int from = 1 + stratum * (steps + 1) / strata;
        const int to = 1 + (stratum + 1) * (steps + 1) / strata;
        moment = "step:" + std::to_string(
                               from + static_cast<int>(random() % (to - from > 0 ? to - from : 1)));
      } else {
        moment = "time";
        delay = static_cast<long long>(random() % (2 * us + 1));
      }
      {
        Saver saver("save " + road + " \"" + folder + "\" " + moment +
                    " scale=" + std::to_string(scale));
        saver.ReadMarker();
        WaitMicroseconds(delay);
        saver.Terminate();
      }
      const Verdict verdict = Check(road, folder);
      bad += verdict.ok ? 0 : 1;
      ++counts[road][verdict.outcome + (verdict.left.empty() ? "" : ",left")];
      std::printf("terminate %s %s%s: %s\n", road.c_str(), moment.c_str(),
                  delay > 0 ? (" +" + std::to_string(delay) + "us").c_str() : "",
                  Describe(verdict).c_str());
    }
    std::printf("  (%s: %d steps, %lld us a save)\n", road.c_str(), steps, us);
  }
  for (const auto& [road, outcomes] : counts) {
    std::printf("terminate %-9s", road.c_str());
    for (const auto& [outcome, count] : outcomes) std::printf("  %s %d", outcome.c_str(), count);
    std::printf("\n");
  }
  std::printf("terminate: %d bad\n", bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vindrel

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // An optional last argument "scale=N" makes the files N times as long.
  if (argc > 2 && std::string(argv[argc - 1]).rfind("scale=", 0) == 0) {
    vindrel::scale = std::atoi(argv[argc - 1] + 6);
    --argc;
  }
  if (mode == "save" && argc == 5) return vindrel::Save(argv[2], argv[3], argv[4]);
  if (mode == "check" && argc == 4) {
    std::printf("%s\n", vindrel::Describe(vindrel::Check(argv[2], argv[3])).c_str());
    return 0;
  }
  if (mode == "terminate" && argc == 5) {
    return vindrel::Terminate(std::strtoull(argv[2], nullptr, 10), std::atoi(argv[3]), argv[4]);
  }
  std::fprintf(stderr, "usage: save_crash_win save|check|terminate ...\n");
  return 2;
}

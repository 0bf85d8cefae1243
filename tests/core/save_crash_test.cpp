// A save ended from outside at any moment: each road (a new name, also one a symbolic link names
// before its file is there, a replaced file, a file rewritten in place because it is hard-linked,
// reached through a symbolic link or in a folder its user may not write, and standard output) is
// ended with SIGKILL and with SIGTERM right after each change its writing makes to the target, and
// at moments drawn from a seed across the whole save. Afterwards the name holds the old content or
// the new one (a new name: nothing, an empty file or the new content), or else the complete old
// content is in a recovery copy; nothing else of the save is left (a temporary name only from a
// kill between its link and its rename, which the next save removes); and the next save either
// tells the user about the recovery copy or succeeds and leaves the folder clean.
//
// The moments are the steps of the file access: a fault plan that never fails a step counts them
// and ends the process at the chosen one, so no timing is involved. The seed is printed; set
// VINDREL_CRASH_SEED to repeat a run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "support/FolderListing.h"
#include "support/LineFileTestSupport.h"
#include "support/TempDir.h"

namespace vindrel {
namespace {

using test::FolderNames;
using test::ReadFileBytes;

constexpr uid_t kNobody = 65534;
constexpr int kRandomMoments = 10;  // per signal and road
constexpr int kChangeMoments = 6;   // at most, per signal and road, and one before each

enum class Road {
  kNewName,
  kDanglingLink,
  kReplace,
  kHardLink,
  kSymlink,
  kUnwritableFolder,
  kStream
};

struct RoadCase {
  const char* label;
  Road road;
};

void PrintTo(const RoadCase& c, std::ostream* os) {
  *os << c.label;
}

// Lines of a script: old and new differ in every line and in length.
std::vector<std::string> ScriptLines(const char* word, int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    lines.push_back("echo " + std::string(word) + " " + std::to_string(k) + " " +
                    std::string(80, word[0]));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string ContentOrMissing(const std::string& path) {
  return Exists(path) ? ReadFileBytes(path) : std::string("<missing>");
}

// What the target looks like, to tell a step that changed it: file, length, last change.
struct Look {
  ino_t ino = 0;
  off_t size = -1;
  long long changed = 0;
  bool operator==(const Look&) const = default;
};

Look LookAt(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// Counts the steps of a save; ends the process with signal at step end_at (0: never). While
// watching, notes to report every step at which the watched file had changed since the step
// before (the change came from the step before it).
class TEndingPlan final : public IFaultPlan {
 public:
  TEndingPlan(int end_at, int signal, std::string watched, int report)
      : end_at_(end_at), signal_(signal), watched_(std::move(watched)), report_(report) {
    last_ = LookAt(watched_);
  }
  int Next(FsCall) override {
    ++count_;
    if (report_ >= 0) {
      const Look now = LookAt(watched_);
      if (!(now == last_)) Tell('c');
      last_ = now;
      Tell('s');
    }
    if (count_ == end_at_) raise(signal_);
    return 0;
  }

 private:
  void Tell(char what) const {
    const std::string line = std::string(1, what) + std::to_string(count_) + "\n";
    (void)!write(report_, line.data(), line.size());
  }

  int count_ = 0;
  int end_at_;
  int signal_;
  std::string watched_;
  int report_;
  Look last_;
};

// One road's files: the name saved, where its content is, and the folders to keep clean.
class CrashTest : public ::testing::TestWithParam<RoadCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    old_ = Joined(ScriptLines("old", 10000));  // about 1 MB
    new_lines_ = ScriptLines("new", 25000);    // about 2.5 MB: three blocks of a rewrite
    new_ = Joined(new_lines_);
    state_ = dir_.File("state");
    tmp_ = dir_.File("tmp");
    folder_ = dir_.File("folder");
    other_ = dir_.File("other");
    if (GetParam().road == Road::kUnwritableFolder) {
      if (geteuid() != 0) GTEST_SKIP() << "needs root to run the save as another user";
      identity_ = kNobody;
    }
  }

  // Puts the road's files in place, the old content in the target (none for a new name).
  void Prepare() {
    for (const std::string& folder : {folder_, other_, state_, tmp_}) {
      std::filesystem::remove_all(folder);
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    name_ = folder_ + "/script.bat";
    content_ = name_;
    switch (GetParam().road) {
      case Road::kNewName:
        break;
      case Road::kDanglingLink:
        content_ = other_ + "/real.bat";
        ASSERT_EQ(symlink(content_.c_str(), name_.c_str()), 0);
        break;
      case Road::kReplace:
        dir_.Write("folder/script.bat", old_);
        break;
      case Road::kHardLink:
        dir_.Write("folder/script.bat", old_);
        ASSERT_EQ(link(name_.c_str(), (other_ + "/second").c_str()), 0);
        break;
      case Road::kSymlink:
        content_ = dir_.Write("other/real.bat", old_);
        ASSERT_EQ(symlink(content_.c_str(), name_.c_str()), 0);
        break;
      case Road::kUnwritableFolder:
        dir_.Write("folder/script.bat", old_);
        ASSERT_EQ(chown(name_.c_str(), identity_, identity_), 0);
        break;
      case Road::kStream:
        name_ = "/dev/stdout";
        content_ = other_ + "/stdout";
        dir_.Write("other/stdout", "");
        break;
    }
    if (identity_ != geteuid()) {
      for (const std::string& folder : {state_, tmp_}) {
        ASSERT_EQ(chown(folder.c_str(), identity_, identity_), 0);
      }
    }
  }

  // Runs a save of lines to the road's name in a child process as the road's user; gives the
  // child's exit status (0 saved, 1 failed with message), or 128 + the signal that ended it.
  int SaveInChild(const std::vector<std::string>& lines,
                  const std::function<IFaultPlan*()>& make_plan, std::string* message) {
    int said[2];
    if (pipe(said) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(said[0]);
      setenv("XDG_STATE_HOME", state_.c_str(), 1);
      setenv("TMPDIR", tmp_.c_str(), 1);
      if (identity_ != geteuid() && (setresgid(identity_, identity_, identity_) != 0 ||
                                     setresuid(identity_, identity_, identity_) != 0)) {
        _exit(120);
      }
      if (GetParam().road == Road::kStream) {
        const int out = open(content_.c_str(), O_WRONLY | O_APPEND);
        if (out < 0 || dup2(out, 1) != 1) _exit(121);
        close(out);
      }
      IFaultPlan* plan = make_plan ? make_plan() : nullptr;
      std::unique_ptr<IFileSystem> fs = plan != nullptr ? NewSystemFileSystem(*plan) : nullptr;
      try {
        TLineFile file(fs.get());
        file.CreateForWriting(name_);
        for (const std::string& line : lines) file.WriteNextLine(line);
        file.FlushAndClose();
      } catch (const Exception& failure) {
        (void)!write(said[1], failure.Message().data(), failure.Message().size());
        _exit(1);
      }
      _exit(0);
    }
    close(said[1]);
    std::string text;
    char block[4096];
    for (ssize_t got; (got = read(said[0], block, sizeof block)) > 0;) text.append(block, got);
    close(said[0]);
    int status = 0;
    if (child == -1 || waitpid(child, &status, 0) != child) return -1;
    if (message != nullptr) *message = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The names in the places a save may leave something, each with its folder.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    const std::string user_folder = state_ + "/vindrel";  // the user's recovery folder
    for (const std::string& folder : {folder_, other_, state_, tmp_, user_folder}) {
      if (!Exists(folder)) continue;
      for (const std::string& name : FolderNames(folder)) {
        const std::string path = folder + "/" + name;
        if (path != user_folder) left.push_back(path);
      }
    }
    return left;
  }

  bool IsFixture(const std::string& path) const {
    return path == name_ || path == content_ || path == other_ + "/second";
  }

  test::TempDir dir_;
  uid_t identity_ = geteuid();  // who saves: the test's own user, or nobody (see SetUp)
  std::string old_, new_;
  std::vector<std::string> new_lines_;
  std::string state_, tmp_, folder_, other_;
  std::string name_;     // the name saved
  std::string content_;  // the file whose content the name stands for
};

// What one ended save left, counted per road for the figures printed at the end.
struct Tally {
  int trials = 0, old_kept = 0, new_whole = 0, empty_new_name = 0, missing_new_name = 0,
      mixed_with_copy = 0, broken = 0, stream_cut = 0, temporary_left = 0, other_left = 0,
      next_told = 0, next_saved = 0, next_wrong = 0;
};

TEST_P(CrashTest, EndedAnywhereTheFileIsOldNewOrRecoverable) {
  const Road road = GetParam().road;
  const bool new_name = road == Road::kNewName || road == Road::kDanglingLink;
  const bool stream = road == Road::kStream;

  // A first run, never ended, finds the steps and those at which the target had changed.
  Prepare();
  std::vector<int> changes;
  int steps = 0;
  {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int status = SaveInChild(
        new_lines_, [&]() -> IFaultPlan* { return new TEndingPlan(0, 0, content_, report[1]); },
        nullptr);
    close(report[1]);
    std::string text;
    char block[4096];
    for (ssize_t got; (got = read(report[0], block, sizeof block)) > 0;) text.append(block, got);
    close(report[0]);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ReadFileBytes(content_), new_);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const int step = std::atoi(text.c_str() + at + 1);
      if (text[at] == 'c') changes.push_back(step);
      steps = std::max(steps, step);
      at = end + 1;
    }
  }
  ASSERT_GT(steps, 0);
  ASSERT_FALSE(changes.empty());
  const int last_change = changes.back();
  // Right after each change, the first and last few when there are many, and right before each
  // (a rename's step, between a link and the rename, is the one before the name changes).
  if (changes.size() > kChangeMoments) {
    std::vector<int> some(changes.begin(), changes.begin() + kChangeMoments / 2);
    some.insert(some.end(), changes.end() - kChangeMoments / 2, changes.end());
    changes = some;
  }
  for (std::size_t i = 0, count = changes.size(); i < count; ++i) {
    if (changes[i] > 1) changes.push_back(changes[i] - 1);
  }
  std::sort(changes.begin(), changes.end());
  changes.erase(std::unique(changes.begin(), changes.end()), changes.end());

  const char* seed_text = std::getenv("VINDREL_CRASH_SEED");
  const unsigned seed = seed_text != nullptr
                            ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10))
                            : std::random_device{}();
  std::printf("[ seed     ] %s: VINDREL_CRASH_SEED=%u, %d steps, %zu change moments\n",
              GetParam().label, seed, steps, changes.size());
  std::mt19937 random(seed);
  std::vector<std::pair<int, int>> moments;  // step, signal
  for (const int signal : {SIGKILL, SIGTERM}) {
    for (const int step : changes) moments.emplace_back(step, signal);
    std::uniform_int_distribution<int> any(1, steps);
    for (int k = 0; k < kRandomMoments; ++k) moments.emplace_back(any(random), signal);
  }

  Tally tally;
  for (const auto& [step, signal] : moments) {
    SCOPED_TRACE("step " + std::to_string(step) + " of " + std::to_string(steps) + ", signal " +
                 std::to_string(signal) + ", seed " + std::to_string(seed));
    Prepare();
    ++tally.trials;
    const int status = SaveInChild(
        new_lines_,
        [step = step, signal = signal]() -> IFaultPlan* {
          return new TEndingPlan(step, signal, "", -1);
        },
        nullptr);
    EXPECT_TRUE(status == 0 || status == 128 + signal) << status;

    // The target: old, new, or (a new name) nothing or empty; a stream got a part of the new.
    const std::string now = ContentOrMissing(content_);
    std::vector<std::string> copies, temporaries, others;
    for (const std::string& path : Left()) {
      if (IsFixture(path)) continue;
      if (path.find(".vindrel-recovery-") != std::string::npos) {
        copies.push_back(path);
      } else if (path.find(".vindrel-") != std::string::npos) {
        temporaries.push_back(path);
      } else {
        others.push_back(path);
      }
    }
    bool copy_is_old = !copies.empty();
    for (const std::string& copy : copies) copy_is_old = copy_is_old && ReadFileBytes(copy) == old_;
    if (stream) {
      EXPECT_EQ(new_.compare(0, now.size(), now), 0) << "not a part of the new content";
      if (now != new_) ++tally.stream_cut;
      if (now == new_) ++tally.new_whole;
    } else if (now == new_) {
      ++tally.new_whole;
    } else if (!new_name && now == old_) {
      ++tally.old_kept;
    } else if (new_name && now == "<missing>") {
      ++tally.missing_new_name;
    } else if (new_name && now.empty()) {
      ++tally.empty_new_name;
    } else if (!new_name && copy_is_old) {
      ++tally.mixed_with_copy;
    } else {
      ++tally.broken;
      ADD_FAILURE() << "the file holds " << now.size() << " bytes that are neither old nor new, "
                    << copies.size() << " recovery copies";
    }
    EXPECT_TRUE(copies.empty() || copy_is_old) << "a recovery copy that is not the old content";
    // SIGTERM from the step that gives the target its new content on waits for the save's end.
    if (signal == SIGTERM && !stream && step >= last_change - 1) {
      EXPECT_TRUE(now == new_) << "SIGTERM ended the save before its content was whole";
    }
    EXPECT_TRUE(others.empty()) << others.front();
    tally.other_left += static_cast<int>(others.size());
    tally.temporary_left += static_cast<int>(temporaries.size());
    // A temporary name stays only from SIGKILL between the link that names it and the rename.
    EXPECT_TRUE(temporaries.empty() || signal == SIGKILL) << temporaries.front();

    // The next save: tells of a copy that differs from the file, else saves and leaves nothing.
    if (stream) continue;
    const std::vector<std::string> next_lines{"echo next"};
    std::string message;
    const int next = SaveInChild(next_lines, nullptr, &message);
    const bool told = !copies.empty() && copies.front() != "" && now != old_ && next == 1 &&
                      message.find(copies.front()) != std::string::npos;
    if (told) {
      ++tally.next_told;
      EXPECT_EQ(ContentOrMissing(content_), now) << "the save went on after telling";
      continue;
    }
    if (next == 0 && ContentOrMissing(content_) == "echo next\r\n") {
      ++tally.next_saved;
      // The copies that held what the file held went; a temporary name of the dead process too.
      std::vector<std::string> left;
      for (const std::string& path : Left()) {
        if (!IsFixture(path)) left.push_back(path);
      }
      EXPECT_TRUE(left.empty()) << left.front();
      EXPECT_TRUE(now == old_ || now == new_ || new_name) << "a broken file was saved over";
      continue;
    }
    ++tally.next_wrong;
    ADD_FAILURE() << "the next save ended with " << next << ": " << message;
  }
  std::printf(
      "[ figures  ] %s: %d ended saves: %d old, %d new, %d mixed with the old content in a "
      "recovery copy, %d broken, %d new names missing, %d empty, %d streams cut; left: %d "
      "temporary names, %d other files; next save: %d told of the copy, %d saved, %d wrong\n",
      GetParam().label, tally.trials, tally.old_kept, tally.new_whole, tally.mixed_with_copy,
      tally.broken, tally.missing_new_name, tally.empty_new_name, tally.stream_cut,
      tally.temporary_left, tally.other_left, tally.next_told, tally.next_saved, tally.next_wrong);
}

INSTANTIATE_TEST_SUITE_P(Roads, CrashTest,
                         ::testing::Values(RoadCase{"NewName", Road::kNewName},
                                           RoadCase{"NewNameThroughALink", Road::kDanglingLink},
                                           RoadCase{"Replace", Road::kReplace},
                                           RoadCase{"InPlaceHardLink", Road::kHardLink},
                                           RoadCase{"InPlaceSymlink", Road::kSymlink},
                                           RoadCase{"InPlaceUnwritableFolder",
                                                    Road::kUnwritableFolder},
                                           RoadCase{"StandardOutput", Road::kStream}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vindrel

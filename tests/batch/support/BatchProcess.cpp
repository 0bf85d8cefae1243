/*
 * Runs the batch program as a child process and gathers its exit code and what it wrote. The three
 * runners share the start and the wait and differ in where the child's streams lead: to files, to
 * a pseudo terminal, or to a pipe that is read only in part. Files are read after the child has
 * ended, the terminal and the pipe before the wait, because a child blocked on a full buffer would
 * never end. The parent closes its copies of the child's descriptors right after the start.
 */
#include "support/BatchProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

namespace vindrel::test {

namespace {

// Starts the program in folder with fds 0, 1 and 2 as given; returns the child's id.
pid_t Start(const std::vector<std::string>& args, const std::string& folder, int in, int out,
            int err, int close_in_child) {
  std::vector<std::string> argv_strings{VINDREL_BATCH_PROGRAM};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // These pointers lead into argv_strings, which must not change from here until execv.
  std::vector<char*> argv;
  for (auto& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The parent's end of the pipe or terminal. A child holding the pipe's reading end would never
    // notice that its reader had gone.
    if (close_in_child >= 0) close(close_in_child);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Relative names in args are resolved in folder. _exit skips the exit handlers and stream
    // buffers copied from the test process.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

BatchResult RunBatch(const std::vector<std::string>& args, const std::string& folder) {
  // A folder of its own, so the captured streams do not turn up among the files the program works
  // on.
  TempDir streams;
  const std::string out_path = streams.File("stdout");
  const std::string err_path = streams.File("stderr");
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t child = Start(args, folder, in, out, err, -1);
  close(in);
  close(out);
  close(err);
  BatchResult result;
  result.exit_code = WaitFor(child);
  result.out = ReadFileBytes(out_path);
  result.err = ReadFileBytes(err_path);
  return result;
}

BatchResult RunBatchOnTerminal(const std::vector<std::string>& args, const std::string& folder) {
  TempDir streams;
  const std::string out_path = streams.File("stdout");
  int master = -1;
  int terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t child = Start(args, folder, in, out, terminal, master);
  close(in);
  close(out);
  // While the parent held this end open, the read below would not end with the child.
  close(terminal);
  BatchResult result;
  // Read while it runs (the terminal's buffer is small); EIO once the child has closed it.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      result.err.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  result.exit_code = WaitFor(child);
  result.out = ReadFileBytes(out_path);
  return result;
}

BatchResult RunBatchIntoAShortReader(const std::vector<std::string>& args,
                                     const std::string& folder, std::size_t take) {
  TempDir streams;
  const std::string err_path = streams.File("stderr");
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  const int in = open("/dev/null", O_RDONLY);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t child = Start(args, folder, in, pipe_ends[1], err, pipe_ends[0]);
  close(in);
  close(err);
  // Otherwise a child that writes less than take would leave the loop waiting for an end of file.
  close(pipe_ends[1]);
  BatchResult result;
  char buffer[4096];
  while (result.out.size() < take) {
    // Never asks for more than is missing: with take at 5000, a full first read of 4096 leaves
    // 904.
    const ssize_t got =
        read(pipe_ends[0], buffer, std::min(sizeof buffer, take - result.out.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  // Closed before the wait, so that a child still writing gets a broken pipe instead of blocking
  // for good.
  close(pipe_ends[0]);
  result.exit_code = WaitFor(child);
  result.err = ReadFileBytes(err_path);
  return result;
}

}  // namespace vindrel::test

#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace vindrel::test {

// Who a child process runs as: its uid, gid and supplementary groups.
struct Identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// Runs body in a child process, as identity if given; gives the child's exit code (120: the
// identity could not be taken, 121: body threw), or 128 plus the signal that ended it.
inline int InChild(const std::function<int()>& body, const Identity* identity = nullptr) {
  const pid_t child = fork();
  if (child == 0) {
    if (identity != nullptr && (setgroups(identity->groups.size(), identity->groups.data()) != 0 ||
                                setresgid(identity->gid, identity->gid, identity->gid) != 0 ||
                                setresuid(identity->uid, identity->uid, identity->uid) != 0)) {
      _exit(120);
    }
    int code = 121;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  if (child == -1 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vindrel::test

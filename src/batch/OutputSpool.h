#pragma once

#include <cstdio>
#include <string>

namespace vindrel {

// Where the script for standard output waits until every step has succeeded, since standard
// output cannot take back what it got: a file in a folder of its own in the system's temporary
// folder, readable by this user only. The folder and all in it go when the spool does.
class TOutputSpool {
 public:
  TOutputSpool() = default;
  ~TOutputSpool();
  TOutputSpool(const TOutputSpool&) = delete;
  TOutputSpool& operator=(const TOutputSpool&) = delete;

  // The name of the spool file, its folder made on first use. Throws EBatchOutputError when no
  // folder can be made.
  const std::string& FileName();
  // Copies the spool file to stream and flushes it; throws EBatchOutputError when that fails.
  void CopyTo(std::FILE* stream) const;

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace vindrel

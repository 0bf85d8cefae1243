#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/FileSystem.h"
#include "support/ForwardingFileSystem.h"

namespace vindrel {

// Chosen system steps made to fail: calls are counted per kind (FsCall), from 1. FailAt(kind,
// n, error) makes the n-th step of that kind fail with the platform's error number error;
// FailFrom makes that step and every later one of its kind fail. Reset() clears counts and
// faults. A file access asks it before each of its steps (IFaultPlan). Every call may come from
// several threads at once: a run's read-ahead and writer behind ask it beside the caller.
class TFaultPlan : public IFaultPlan {
 public:
  void FailAt(FsCall kind, int nth, int error);
  void FailFrom(FsCall kind, int nth, int error);
  int Count(FsCall kind) const;
  void Reset();
  int Next(FsCall kind) override;

 private:
  struct Fault {
    int count = 0;
    int nth = 0;  // 0: no fault
    int error = 0;
    bool from_on = false;
  };
  Fault& Slot(FsCall kind) { return faults_[static_cast<int>(kind)]; }
  const Fault& Slot(FsCall kind) const { return faults_[static_cast<int>(kind)]; }

  mutable std::mutex mutex_;
  std::array<Fault, kFsCallKinds> faults_{};
};

// The machine's own file access with a fault plan: every system step of an open, a read, a save
// on either of its roads, or an existence test is counted and can be made to fail.
//
//   TFaultyFileSystem faulty;
//   faulty.FailAt(FsCall::kWrite, 2, ENOSPC);
//   TLineFile file(&faulty);  // or hand it to the operation: LoadListFile(..., faulty)
class TFaultyFileSystem final : public TFaultPlan, public TForwardingFileSystem {
 public:
  TFaultyFileSystem() : TForwardingFileSystem(NewSystemFileSystem(*this)) {}
};

}  // namespace vindrel

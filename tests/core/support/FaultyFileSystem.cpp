/*
 * Each step bumps its kind's counter under one mutex and is then checked against the fault stored
 * there.
 */
#include "support/FaultyFileSystem.h"

namespace vindrel {

void TFaultPlan::FailAt(FsCall kind, int nth, int error) {
  const std::lock_guard lock(mutex_);
  Fault& fault = Slot(kind);
  fault.nth = nth;
  fault.error = error;
  fault.from_on = false;
}

void TFaultPlan::FailFrom(FsCall kind, int nth, int error) {
  // Runs before the lock below, since FailAt takes the same non-recursive mutex.
  FailAt(kind, nth, error);
  const std::lock_guard lock(mutex_);
  Slot(kind).from_on = true;
}

int TFaultPlan::Count(FsCall kind) const {
  const std::lock_guard lock(mutex_);
  return Slot(kind).count;
}

void TFaultPlan::Reset() {
  const std::lock_guard lock(mutex_);
  faults_ = {};
}

int TFaultPlan::Next(FsCall kind) {
  const std::lock_guard lock(mutex_);
  Fault& fault = Slot(kind);
  // Counts even with no fault set, so after three steps FailAt(kind, 2, e) never hits.
  ++fault.count;
  if (fault.nth == 0) return 0;
  const bool hit = fault.from_on ? fault.count >= fault.nth : fault.count == fault.nth;
  return hit ? fault.error : 0;
}

}  // namespace vindrel

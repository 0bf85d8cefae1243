#include "support/FaultyFileSystem.h"

namespace vindrel {

void TFaultPlan::FailAt(FsCall kind, int nth, int error) {
  Fault& fault = Slot(kind);
  fault.nth = nth;
  fault.error = error;
  fault.from_on = false;
}

void TFaultPlan::FailFrom(FsCall kind, int nth, int error) {
  FailAt(kind, nth, error);
  Slot(kind).from_on = true;
}

void TFaultPlan::Reset() {
  faults_ = {};
}

int TFaultPlan::Next(FsCall kind) {
  Fault& fault = Slot(kind);
  ++fault.count;
  if (fault.nth == 0) return 0;
  const bool hit = fault.from_on ? fault.count >= fault.nth : fault.count == fault.nth;
  return hit ? fault.error : 0;
}

}  // namespace vindrel

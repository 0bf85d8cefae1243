/*
 * Tries the cases in a fixed order: a standard handle, a left recovery copy, creating the name,
 * and only for a name already taken, its attributes and a pending file beside it. The save it
 * hands out takes over the handle or pending file opened on the way. A return of 0 with save
 * untouched means left_copy names the copy that stopped it, so callers look at left_copy first.
 */
#include "core/base/win/SaveRoads.h"

#include "core/base/win/ContentSpool.h"
#include "core/base/win/InPlaceSave.h"
#include "core/base/win/NewNameSave.h"
#include "core/base/win/PendingFile.h"
#include "core/base/win/ReplaceSave.h"
#include "core/base/win/StreamSave.h"
#include "core/base/win/WindowsRecoveryCopy.h"

namespace vindrel::win {

int BeginSaveOnItsRoad(const TSteps& steps, const std::string& name,
                       std::unique_ptr<ISaveFile>& save, std::string& left_copy) {
  if (const HANDLE standard = TStreamSave::StandardHandleNamed(name);
      standard != INVALID_HANDLE_VALUE) {
    save = std::make_unique<TStreamSave>(steps, standard);
    return 0;
  }
  // Before anything changes: a copy an interrupted save left of this name stops the save here.
  const std::string full_name = FullNameOf(name);
  left_copy = TRecoveryCopy::LeftBehind(name, full_name);
  if (!left_copy.empty()) return 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // CREATE_NEW asks whether the name is free and claims it in one step, so no existing file is
  // opened or emptied here.
  const int error = steps.Open(name, GENERIC_WRITE, CREATE_NEW, handle);
  if (error == 0) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      save = std::make_unique<TStreamSave>(steps, handle);
    } else {
      save = std::make_unique<TNewNameSave>(steps, name, handle);
    }
    return 0;
  }
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;

  if (int fault = steps.Fault(FsCall::kStat)) return fault;
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  auto content = std::make_unique<TPendingFile>();
  // The code of a failed Open is dropped on purpose: the in-place save starts with an empty spool
  // and needs no pending file here.
  if (content->Open(steps, name) == 0) {
    save = std::make_unique<TReplaceSave>(steps, name, full_name, std::move(content));
  } else {
    save = std::make_unique<TInPlaceSave>(steps, name, full_name, TContentSpool());
  }
  return 0;
}

}  // namespace vindrel::win

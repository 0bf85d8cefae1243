/*
 * Copies attributes, creation time and security from one open file to another and proves the
 * result by reading it back. CarryLook first reads both files, then changes the replacement, then
 * reads that again and compares it with what the target had. Nothing is undone on a failure, so a
 * replacement that gave an error may carry part of the look.
 */
#include "core/base/win/FileLook.h"

#include <cstring>
#include <vector>

namespace vindrel::win {
namespace {

constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr SECURITY_INFORMATION kCarriedSecurity =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The first call has no room and is meant to fail: it only tells the size in needed. A size still
// 0 means that it failed for another reason, and that error is returned.
int SecurityOf(HANDLE file, std::vector<char>& descriptor) {
  DWORD needed = 0;
  GetKernelObjectSecurity(file, kCarriedSecurity, nullptr, 0, &needed);
  if (needed == 0) return LastError();
  descriptor.assign(needed, 0);
  return GetKernelObjectSecurity(file, kCarriedSecurity, descriptor.data(), needed, &needed)
             ? 0
             : LastError();
}

bool SameSid(PSID a, PSID b) {
  if (a == nullptr || b == nullptr) return a == b;
  return EqualSid(a, b) != FALSE;
}

bool SameAcl(const ACL* a, const ACL* b) {
  if (a == nullptr || b == nullptr) return a == b;
  // The bytes are compared as they lie, so the same entries in another order count as different.
  // Such a doubt makes CarryLook fail rather than pass.
  return a->AclSize == b->AclSize && std::memcmp(a, b, a->AclSize) == 0;
}

// Owner, group, DACL and the DACL's protection and inheritance flags.
bool SameSecurity(std::vector<char>& a, std::vector<char>& b) {
  PSID owner[2] = {}, group[2] = {};
  PACL dacl[2] = {};
  SECURITY_DESCRIPTOR_CONTROL control[2] = {};
  std::vector<char>* both[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const PSECURITY_DESCRIPTOR sd = both[i]->data();
    BOOL defaulted = FALSE, present = FALSE;
    DWORD revision = 0;
    // The pointers received here point into the two vectors, which must stay unchanged until the
    // comparison below is done.
    if (!GetSecurityDescriptorOwner(sd, &owner[i], &defaulted) ||
        !GetSecurityDescriptorGroup(sd, &group[i], &defaulted) ||
        !GetSecurityDescriptorDacl(sd, &present, &dacl[i], &defaulted) ||
        !GetSecurityDescriptorControl(sd, &control[i], &revision)) {
      return false;
    }
    // An absent DACL and a present but null one both become nullptr here; SE_DACL_PRESENT in
    // kFlags still tells them apart.
    if (!present) dacl[i] = nullptr;
  }
  constexpr SECURITY_DESCRIPTOR_CONTROL kFlags =
      SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;
  return SameSid(owner[0], owner[1]) && SameSid(group[0], group[1]) && SameAcl(dacl[0], dacl[1]) &&
         (control[0] & kFlags) == (control[1] & kFlags);
}

}  // namespace

int CarryLook(const TSteps& steps, HANDLE target, HANDLE replacement) {
  if (int error = steps.Fault(FsCall::kStat)) return error;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(target, FileBasicInfo, &basic, sizeof basic)) {
    return LastError();
  }
  std::vector<char> security;
  if (int error = SecurityOf(target, security)) return error;

  std::vector<char> replacement_security;
  if (int error = SecurityOf(replacement, replacement_security)) return error;

  if (int error = steps.Fault(FsCall::kMode)) return error;
  // Owner and group are set only where they differ: setting them takes WRITE_OWNER, which the
  // file's maker may not have been given.
  SECURITY_INFORMATION carried_parts = DACL_SECURITY_INFORMATION;
  PSID owner[2] = {}, group[2] = {};
  BOOL defaulted = FALSE;
  GetSecurityDescriptorOwner(security.data(), &owner[0], &defaulted);
  GetSecurityDescriptorOwner(replacement_security.data(), &owner[1], &defaulted);
  GetSecurityDescriptorGroup(security.data(), &group[0], &defaulted);
  GetSecurityDescriptorGroup(replacement_security.data(), &group[1], &defaulted);
  if (!SameSid(owner[0], owner[1])) carried_parts |= OWNER_SECURITY_INFORMATION;
  if (!SameSid(group[0], group[1])) carried_parts |= GROUP_SECURITY_INFORMATION;
  // The target's whole descriptor is passed, but only the parts named in carried_parts are taken
  // from it.
  if (!SetKernelObjectSecurity(replacement, carried_parts, security.data())) return LastError();
  // Times left at 0 are not changed by the call, so only the creation time is carried.
  FILE_BASIC_INFO carried{};
  carried.CreationTime = basic.CreationTime;
  carried.FileAttributes = basic.FileAttributes & kCarriedAttributes;
  // Attributes of 0 would also mean no change, and the replacement would keep its own. For a
  // target that is only read-only, 0x1 & 0x2026 gives 0, so FILE_ATTRIBUTE_NORMAL is set and
  // clears them.
  if (carried.FileAttributes == 0) carried.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(replacement, FileBasicInfo, &carried, sizeof carried)) {
    return LastError();
  }

  FILE_BASIC_INFO now{};
  std::vector<char> now_security;
  if (!GetFileInformationByHandleEx(replacement, FileBasicInfo, &now, sizeof now)) {
    return LastError();
  }
  if (int error = SecurityOf(replacement, now_security)) return error;
  // The set calls can succeed without everything having been kept, so only what was read back
  // counts.
  if ((now.FileAttributes & kCarriedAttributes) != (basic.FileAttributes & kCarriedAttributes) ||
      !SameSecurity(security, now_security)) {
    return ERROR_INVALID_DATA;
  }
  return 0;
}

}  // namespace vindrel::win

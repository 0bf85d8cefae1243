/*
 * Builds and parses the names of recovery copies, and searches a list of places for one that an
 * interrupted save left. Building and parsing are pure string work and mirror each other: a name
 * made from a nonempty stem and a nonzero process id of up to ten digits parses back to both. The
 * search puts folder entries through the parser, then leaves every question about the files
 * themselves to the platform interface.
 */
#include "core/base/RecoveryCopy.h"

#include <cstdint>

namespace vindrel {
namespace {

constexpr std::string_view kMarker = ".vindrel-recovery-";

// FNV-1a, 64 bits: short, stable across platforms and builds.
std::string DigestOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  // Fills from the last digit to the first, four bits at a time, so leading zeros stay and the
  // length is always sixteen.
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return digits;
}

}  // namespace

std::string RecoveryStemBeside(std::string_view target_base) {
  return std::string(target_base);
}

std::string RecoveryStemInUserFolder(std::string_view target_base,
                                     std::string_view target_full_name) {
  return std::string(target_base) + "-" + DigestOf(target_full_name);
}

std::string RecoveryCopyName(std::string_view stem, unsigned long process_id) {
  return std::string(stem) + std::string(kMarker) + std::to_string(process_id);
}

unsigned long RecoveryCopyOwner(std::string_view entry, std::string_view stem) {
  // The size test demands at least one character after the marker, so the digit loop never sees an
  // empty rest.
  if (entry.size() <= stem.size() + kMarker.size() || !entry.starts_with(stem)) return 0;
  std::string_view rest = entry.substr(stem.size());
  if (!rest.starts_with(kMarker)) return 0;
  rest.remove_prefix(kMarker.size());
  // Ten digits are enough for any 32-bit id, up to 4294967295.
  if (rest.size() > 10) return 0;
  unsigned long pid = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + static_cast<unsigned long>(c - '0');
  }
  return pid;
}

std::string_view RecoveryStemOf(std::string_view entry) {
  // The last marker counts, since a file's own name may contain one:
  // "a.vindrel-recovery-1.vindrel-recovery-22" has the stem "a.vindrel-recovery-1".
  const std::size_t marker = entry.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return {};
  const std::string_view stem = entry.substr(0, marker);
  return RecoveryCopyOwner(entry, stem) != 0 ? stem : std::string_view();
}

std::string FindLeftRecoveryCopy(IRecoveryCopyPlaces& platform,
                                 const std::vector<TRecoveryCopyPlace>& places) {
  for (const TRecoveryCopyPlace& place : places) {
    for (const std::string& entry : platform.Entries(place.folder)) {
      const std::string stem(RecoveryStemOf(entry));
      if (stem.empty()) continue;
      if (stem != place.stem &&
          !(place.beside && platform.IsTheTarget(platform.Join(place.folder, stem)))) {
        continue;
      }
      const std::string path = platform.Join(place.folder, entry);
      // Asked before the contents are compared: the copy of a running save must be neither
      // reported nor removed.
      if (platform.MakerRuns(path, RecoveryCopyOwner(entry, stem))) continue;
      if (!platform.HoldsWhatTheTargetHolds(path)) return path;
      // Reached only once the copy is found equal to the target, so no differing old content goes
      // with it.
      platform.Remove(path);
    }
  }
  return {};
}

std::string PosixRecoveryFolder(std::string_view xdg_state_home, std::string_view home) {
  // The XDG rule: a relative $XDG_STATE_HOME is invalid and ignored.
  if (!xdg_state_home.empty() && xdg_state_home.front() == '/') {
    return std::string(xdg_state_home) + "/vindrel";
  }
  if (home.empty()) return {};
  std::string folder(home);
  if (folder.back() != '/') folder += '/';
  return folder + ".local/state/vindrel";
}

std::string WindowsRecoveryFolder(std::string_view local_app_data) {
  if (local_app_data.empty()) return {};
  std::string folder(local_app_data);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "Vindrel";
}

ERecoveryCopyLeft::ERecoveryCopyLeft(std::string_view target, std::string_view copy)
    : Exception("An earlier save of " + std::string(target) +
                " was interrupted; its old content is kept in " + std::string(copy) +
                ". Move or remove that file, then save again") {}

}  // namespace vindrel

#include "core/base/TemporaryNames.h"

namespace vindrel {
namespace {

constexpr std::string_view kMarker = ".vindrel-";
constexpr std::size_t kMaxBaseInName = 200;
constexpr std::size_t kRandomCharacters = 6;
constexpr std::string_view kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The name without its six characters.
std::string TemporaryNamePrefix(std::string_view target_base, unsigned long process_id) {
  // Built front to back with append: GCC 12 at -O3 wrongly warns (-Wrestrict) when a literal
  // is put in front of a temporary string with operator+.
  return std::string(".")
      .append(target_base.substr(0, kMaxBaseInName))
      .append(kMarker)
      .append(std::to_string(process_id))
      .append("-");
}

}  // namespace

std::string TemporaryName(std::string_view target_base, unsigned long process_id,
                          std::uint64_t random) {
  std::string name = TemporaryNamePrefix(target_base, process_id);
  for (std::size_t i = 0; i < kRandomCharacters; ++i) {
    name += kCharacters[random % kCharacters.size()];
    random /= kCharacters.size();
  }
  return name;
}

unsigned long TemporaryNameOwner(std::string_view name) {
  if (name.empty() || name[0] != '.') return 0;
  const std::size_t marker = name.rfind(kMarker);
  if (marker == std::string_view::npos) return 0;
  std::size_t at = marker + kMarker.size();
  unsigned long pid = 0;
  const std::size_t digits_from = at;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - digits_from < 10) {
    pid = pid * 10 + static_cast<unsigned long>(name[at] - '0');
    ++at;
  }
  if (at == digits_from || at >= name.size() || name[at] != '-') return 0;
  if (name.size() - at - 1 != kRandomCharacters) return 0;
  return pid;
}

}  // namespace vindrel

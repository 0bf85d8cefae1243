/*
 * Plain functions over names and times already in memory; FirstMatch applies MatchesPattern to
 * each candidate.
 */
#include "core/base/NamePattern.h"

namespace vindrel {

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Let the star take nothing at first, and remember where to come back to.
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      // Mismatch: the last star takes one more byte and matching resumes after it. "*ab" on "aab"
      // fails at n = 1, restarts there and succeeds.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The result points into names, so it lasts only while that vector is unchanged.
const std::string* FirstMatch(std::string_view pattern, const std::vector<std::string>& names) {
  const std::string* first = nullptr;
  for (const std::string& candidate : names) {
    if (MatchesPattern(pattern, candidate) && (first == nullptr || candidate < *first)) {
      first = &candidate;
    }
  }
  return first;
}

bool HasPackableTime(std::time_t written) {
  const std::tm* local = std::localtime(&written);  // one thread asks, the copy is used at once
  if (local == nullptr) return false;
  const long year = 1900L + local->tm_year;
  return year >= 1980 && year <= 2107;
}

}  // namespace vindrel

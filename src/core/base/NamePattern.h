#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vindrel {

// The rules of the existence test that do not depend on the platform's search.
//
// MatchesPattern: * stands for any run of bytes, ? for one byte, every other byte for itself
// (case counting). FirstMatch: the least matching name in byte order, so that the answer does
// not depend on the order in which a folder lists its names; nullptr when none matches.
// HasPackableTime: a last-write time that the packed date of 1980 to 2107 holds, in local time.
bool HasWildcards(std::string_view pattern);
bool MatchesPattern(std::string_view pattern, std::string_view name);
const std::string* FirstMatch(std::string_view pattern, const std::vector<std::string>& names);
bool HasPackableTime(std::time_t written);

}  // namespace vindrel

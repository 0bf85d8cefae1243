#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vindrel {

// The name of a file that holds a save's new content beside its target until the commit, on
// every platform: ".<target's name>.vindrel-<process id>-<six characters>". The process id tells
// whether the process that made it still runs, so that a later save can remove what a killed one
// left; the six characters keep two saves of one process apart.
//
// TemporaryName gives the name (the target's name cut to 200 bytes), its six characters made
// from random; TemporaryNameOwner gives the process id in such a name, or 0 for any other name.
std::string TemporaryName(std::string_view target_base, unsigned long process_id,
                          std::uint64_t random);
unsigned long TemporaryNameOwner(std::string_view name);

// Hands make one fresh temporary name after another until one was free: make(name) returns 0,
// taken where another file has the name, or the error that ends the trial. After 100 names
// taken, taken.
template <typename Random, typename Make>
int WithFreeTemporaryName(std::string_view target_base, unsigned long process_id, Random random,
                          int taken, Make make) {
  int error = taken;
  for (int attempt = 0; attempt < 100 && error == taken; ++attempt) {
    error = make(TemporaryName(target_base, process_id, random()));
  }
  return error;
}

}  // namespace vindrel

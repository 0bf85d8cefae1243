#pragma once

#include <string>
#include <string_view>

namespace vindrel {

// The name of a file that holds a save's new content beside its target until the commit:
// ".<target's name>.vindrel-<process id>-<six characters>". The process id tells whether the
// process that made it still runs, so that a later save can remove what a killed one left.
//
// TemporaryNamePrefix gives the name without its six characters (the target's name cut to 200
// bytes); TemporaryNameOwner gives the process id in such a name, or 0 for any other name.
std::string TemporaryNamePrefix(std::string_view target_base, unsigned long process_id);
unsigned long TemporaryNameOwner(std::string_view name);

}  // namespace vindrel

// Windows hands out a process's fresh pages as it does: nothing measured to make ready.
#include "core/texts/FreshMemory.h"

namespace vindrel {

void ReadyFreshMemory(std::size_t) {}

}  // namespace vindrel

// Windows grants large pages only to a program with a privilege it asks the user for: no advice
// to give for a growing buffer.
#include "core/texts/HugePages.h"

namespace vindrel {

void AdviseHugePages(char*, std::size_t) {}

}  // namespace vindrel

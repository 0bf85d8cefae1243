#pragma once

#include <cstddef>

namespace vindrel {

// Advice that the size bytes at data, a buffer about to be filled, be kept in huge pages where
// the system offers them on request: a text that grows to hundreds of megabytes (a generated
// script) would otherwise pay one page fault per 4 KiB on first touch. Only advice: nothing
// changes if it is ignored, and where the system has no such request it does nothing.
void AdviseHugePages(char* data, std::size_t size);

}  // namespace vindrel

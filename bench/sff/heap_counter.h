// Counts the heap bytes this process holds, through replaced global operator new and delete, so a
// benchmark can report what one step kept and its peak.
#pragma once

#include <cstddef>

std::size_t HeapInUse();
// The highest HeapInUse() since the last ResetHeapPeak().
std::size_t HeapPeak();
void ResetHeapPeak();

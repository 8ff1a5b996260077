// Bounded, terminated text copies into host buffers.
#include "HostText.h"

#include "FixedText.h"

#include <algorithm>
#include <climits>

void CopyHostText(char* destination, const char* source, size_t capacity) {
    CopyFixedText(destination, static_cast<int>(std::min<size_t>(capacity, INT_MAX)), source);
}

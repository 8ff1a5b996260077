// Where two renders part, bit for bit: the check of the tests that want one face to equal another.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

// The index of the first sample whose bits differ, the shorter length when one render stops
// early, -1 when the two are identical.
template <typename Sample>
long FirstDifference(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Sample)) != 0) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// When a control port's value stands for the parameter value an instance already holds.
#pragma once

#include <cmath>

namespace kolvane_lv2 {
// The same float: the host echoing a value the editor, a program or a state set.
inline bool RepeatsAsFloat(float port, double held) {
    return port == static_cast<float>(held);
}

// The same to the precision of a host's saved text: lilv writes port values with eight
// decimals, others with eight significant digits; the float read back may round once more.
inline bool RepeatsAsText(float port, double held) {
    return RepeatsAsFloat(port, held) || std::fabs(port - held) <= 5e-9 + 6e-8 * std::fabs(held);
}
} // namespace kolvane_lv2

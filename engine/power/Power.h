// x^y computed by our own code, so every build of the module gets the same bits from it.
#pragma once

// x raised to y, correctly rounded in practice: the logarithm and exponential are carried in
// double-double arithmetic (about 100 bits) and rounded once. The runtimes' pow functions
// differ in the last bit from one platform to the next (64-bit mingw's by several), and pitch
// ratios, velocities and parameter shapes would then sound different by platform.
// Zero, negative, infinite and NaN arguments behave as std::pow; a result outside the normal
// range comes from std::pow too.
double Power(double x, double y);

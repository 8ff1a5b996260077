// Control ports reach the parameters as the plain floats the host wrote: clamped, stepped
// parameters on their step, values that are not finite ignored.
#include "Lv2Host.h"

#include "IPluginVST.h"
#include "ParamId.h"
#include "PluginFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {
// The parameters' fixed descriptions, from the product itself.
const IParameter& Description(int index) {
    static const std::unique_ptr<IPluginVST> tables(CreatePlugin(nullptr));
    return *tables->Param(index);
}

// Sets one port, runs, and returns the value the instance then holds for that parameter.
double HeldAfter(Lv2Instance& lv2, int index, float port) {
    lv2.control[index] = port;
    lv2.Run(64);
    const std::vector<double> values = lv2.Values();
    return values.empty() ? -12345.0 : values[static_cast<size_t>(index)];
}
} // namespace

TEST(Lv2Ports, EveryParameterHoldsThePortValueOverItsWholeRange) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    // From 1/4 up to the maximum, then the minimum: each value differs from the one before.
    const double fractions[] = {0.25, 0.5, 0.75, 1.0, 0.0};
    for (int i = 0; i < kParamCount; ++i) {
        const IParameter& param = Description(i);
        for (double fraction : fractions) {
            const auto port = static_cast<float>(param.Minimum() +
                                                 fraction * (param.Maximum() - param.Minimum()));
            EXPECT_EQ(HeldAfter(lv2, i, port), param.ClampedToStep(port))
                << param.Name() << " at " << fraction << " of its range holds the port's " << port
                << (param.UsesIntegerSteps() ? " on its step" : "");
        }
    }
}

TEST(Lv2Ports, ValuesOutOfRangeClampAndValuesThatAreNotFiniteAreIgnored) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    const float notFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (int i = 0; i < kParamCount; ++i) {
        const IParameter& param = Description(i);
        const double range = param.Maximum() - param.Minimum();
        const auto middle = static_cast<float>(param.Minimum() + range / 2);
        const double held = HeldAfter(lv2, i, middle);
        for (float port : notFinite)
            EXPECT_EQ(HeldAfter(lv2, i, port), held)
                << param.Name() << " keeps its value when the port holds " << port;
        EXPECT_EQ(HeldAfter(lv2, i, static_cast<float>(param.Maximum() + range)), param.Maximum())
            << param.Name() << ": a value above the range holds the maximum";
        EXPECT_EQ(HeldAfter(lv2, i, static_cast<float>(param.Minimum() - range)), param.Minimum())
            << param.Name() << ": a value below the range holds the minimum";
    }
}

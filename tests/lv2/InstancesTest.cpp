// Instances come and go as hosts make them: lilv loads the DSP library for each one.
#include "HeapInUse.h"
#include "Lv2Host.h"

#include <gtest/gtest.h>

TEST(Lv2Instances, InstantiatingAndFreeingLeavesNoMemoryBehind) {
    { Lv2Instance first; } // the process's one-time costs: the C++ runtime, lilv's own
    constexpr int kInstances = 200;
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < kInstances; ++i) {
        Lv2Instance lv2;
        ASSERT_TRUE(lv2.Created());
    }
    const double perInstance = (static_cast<double>(HeapBytesInUse()) - before) / kInstances;
    EXPECT_LT(perInstance, 1024.0) << "each instance leaves " << perInstance << " bytes";
}

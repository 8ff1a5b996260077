// The LV2 face's run allocates nothing: port changes, MIDI and rendering, block after block.
#include "AllocationCounter.h"
#include "Lv2Host.h"

#include "ParamId.h"

#include <gtest/gtest.h>

TEST(Lv2Allocation, RunsAllocateNothing) {
    Lv2Instance lv2(44100.0, 512);
    ASSERT_TRUE(lv2.Created());
    // The first run looks at every port once; its note gives the engine's held-note list the
    // storage it keeps from then on.
    lv2.Midi(0, 0x90, 60, 100);
    lv2.Midi(100, 0x80, 60, 0);
    lv2.Run(512);
    long allocations = 0;
    for (int block = 0; block < 200; ++block) {
        // Every port moves on some blocks; notes start, bend and end at changing offsets.
        lv2.control[block % 38] = lv2.control[block % 38] == 0.0f ? 1.0f : 0.0f;
        lv2.control[kFilterCutoff] = 100.0f + static_cast<float>(block * 37 % 7000);
        lv2.Midi(block % 500, 0x90, 40 + block % 40, 100);
        lv2.Midi(500, 0xE0, 0, static_cast<uint8_t>(block % 128));
        lv2.Midi(511, 0x80, 40 + block % 40, 0); // held notes stay few: their list never grows
        lv2.Prepare(512);
        AllocationCounter::Start();
        lv2.Process(512);
        allocations += AllocationCounter::Stop();
    }
    EXPECT_EQ(allocations, 0) << "no allocation in 200 runs with port changes and MIDI";
}

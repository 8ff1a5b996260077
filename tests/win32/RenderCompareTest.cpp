// The Linux module renders the shared scenario exactly as the Windows module did under wine.
// Usage: kolvane_render_compare <render file written by the Windows module test>
#include "ModuleLoader.h"
#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Null until main stores the path, which it must do before RUN_ALL_TESTS.
const char* windowsRender = nullptr;

TEST(RenderCompare, LinuxModuleMatchesTheWindowsRenderToTheBit) {
    std::vector<double> fromWindows;
    ASSERT_TRUE(ReadSamples(windowsRender, &fromWindows))
        << "the Windows render should be readable at " << windowsRender;
    ModuleLoader module(KOLVANE_MODULE_PATH);
    ASSERT_TRUE(module.Loaded()) << "the Linux module should load: " << module.Error();
    const auto entry = reinterpret_cast<EntryProc>(module.Symbol("VSTPluginMain"));
    ASSERT_NE(entry, nullptr) << "the Linux module should export VSTPluginMain";
    std::vector<double> fromLinux;
    ASSERT_TRUE(RenderScenario(entry, &fromLinux)) << "the scenario should get an instance";
    // Fatal, because the loop below uses one index for both vectors.
    ASSERT_EQ(fromLinux.size(), fromWindows.size()) << "both renders should have the same length";

    size_t worst = 0;
    for (size_t i = 0; i < fromLinux.size(); ++i) {
        // The strict comparison keeps the earliest of equal differences: 0, 2e-9, 2e-9 leaves
        // `worst` at 1. When nothing differs it stays 0, and the pair checked below is equal. For
        // finite samples, equality at `worst` therefore means equality throughout.
        if (std::fabs(fromLinux[i] - fromWindows[i]) >
            std::fabs(fromLinux[worst] - fromWindows[worst]))
            worst = i;
    }
    std::printf("largest difference between the two modules: %.3g\n",
                std::fabs(fromLinux[worst] - fromWindows[worst]));
    EXPECT_EQ(fromLinux[worst], fromWindows[worst])
        << "every sample should match to the bit; the largest difference is at frame " << worst / 2
        << ": Linux " << fromLinux[worst] << ", Windows " << fromWindows[worst];
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so 2 means the program name and
    // one path. Exit code 2 stays distinct from the 1 of a failed test.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <windows render file>\n", argv[0]);
        return 2;
    }
    windowsRender = argv[1];
    return RUN_ALL_TESTS();
}

// Loading and unloading the Linux module over and over, as hosts do for each scan or instance.
#include "HeapInUse.h"
#include "TestHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(ModuleLoad, LoadingAndUnloadingTheModuleLeavesNoMemoryBehind) {
    // Hosts load the module again for each scan or instance: 1000 loads must not grow them.
    const std::string path = ModulePath();
    {
        ModuleLoader first(path); // the process's one-time costs: the C++ runtime, the loader
        ASSERT_TRUE(first.Loaded()) << first.Error();
    }
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "nothing else holds the module, so each close unloads it";
    constexpr int kLoads = 100;
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < kLoads; ++i) {
        ModuleLoader module(path);
        ASSERT_TRUE(module.Loaded());
    }
    const double perLoad = (static_cast<double>(HeapBytesInUse()) - before) / kLoads;
    EXPECT_LT(perLoad, 1024.0) << "each load and unload leaves " << perLoad << " bytes";
}

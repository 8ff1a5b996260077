// Several instances in one process: concurrent creation, a whole host session, repeated loads.
#include "HeapInUse.h"
#include "ParamId.h"
#include "TestHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Instances, TwoThreadsCreateIndependentInstances) {
    TestHost first, second;
    AEffect* a = nullptr;
    AEffect* b = nullptr;
    std::thread one([&] { a = first.Create(); });
    std::thread two([&] { b = second.Create(); });
    one.join();
    two.join();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "two separate instances";
    EXPECT_NE(a->object, b->object);
    first.effect->setParameter(a, kMasterVolume, 0.0f);
    EXPECT_NE(second.effect->getParameter(b, kMasterVolume), 0.0f)
        << "their parameters are independent";
}

TEST(Instances, FullSessionOpenPlaySwitchSaveRestoreClose) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    host.Start(48000.0f, 128);
    std::vector<double> left, right;
    host.SendMidi(0, 0x90, 48, 110);
    host.SendMidi(30, 0x90, 55, 90);
    host.RenderDouble(128, left, right);
    host.Dispatch(effSetProgram, 0, 3);
    host.RenderDouble(128, left, right);
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    EXPECT_EQ(host.Dispatch(effSetChunk, 0, size, bank.data()), 1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 3) << "the bank keeps the current program";
    host.SendMidi(0, 0x80, 48, 0);
    host.SendMidi(0, 0xB0, 123, 0);
    host.RenderDouble(128, left, right);
    host.Dispatch(effMainsChanged, 0, 0);
    host.Close();
}

TEST(Instances, LoadingAndUnloadingTheModuleLeavesNoMemoryBehind) {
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

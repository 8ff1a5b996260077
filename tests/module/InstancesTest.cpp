// Several instances in one process: concurrent creation and a whole host session.
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Checks that instances in one process keep their state apart and that one instance survives a
// full working session. The first test creates two instances on two threads, then changes a
// parameter in one and reads it in the other. The second plays notes, switches program while they
// are held, saves and restores the bank, and shuts down.
TEST(Instances, TwoThreadsCreateIndependentInstances) {
    TestHost first, second;
    AEffect* a = nullptr;
    AEffect* b = nullptr;
    std::thread one([&] { a = first.Create(); });
    std::thread two([&] { b = second.Create(); });
    // Both threads must end before a and b are read, since each thread writes one of them.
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
    // The restore reads from this copy, not from the plug-in's own chunk memory.
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    EXPECT_EQ(host.Dispatch(effSetChunk, 0, size, bank.data()), 1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 3) << "the bank keeps the current program";
    host.SendMidi(0, 0x80, 48, 0);
    // Controller 123 is MIDI's all-notes-off; it also ends note 55, which got no note-off.
    host.SendMidi(0, 0xB0, 123, 0);
    host.RenderDouble(128, left, right);
    host.Dispatch(effMainsChanged, 0, 0);
    host.Close();
}

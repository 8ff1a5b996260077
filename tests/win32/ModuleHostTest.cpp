// The Windows module as a host sees it under wine: exports, instances, embedded images, sound.
#include "ModuleLoader.h"
#include "RenderScenario.h"
#include "VstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <windows.h>

namespace {

// Bit 0 of AEffect::flags. The identity test masks it out, and the editor test checks it
// separately.
constexpr int32_t kHasEditor = 1;

// Answers 0 to every opcode, even the version query, so creation has to succeed with a host that
// tells it nothing.
intptr_t SilentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

class ModuleHost : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and skips the body when a fatal assertion
    // fails here, so the bodies may call `entry` without checking it.
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << "the module should load: " << module.Error();
        entry = reinterpret_cast<EntryProc>(module.Symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr) << "the module should export VSTPluginMain";
    }

    void Close(AEffect* effect) { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }

    // `entry` is an address inside this module, so it must not be called once the module is gone.
    ModuleLoader module{KOLVANE_MODULE_PATH};
    EntryProc entry = nullptr;
};

TEST_F(ModuleHost, ExportsMainAsTheSameEntryPoint) {
    EXPECT_EQ(module.Symbol("main"), reinterpret_cast<void*>(entry))
        << "main should be the very function VSTPluginMain is";
}

TEST_F(ModuleHost, EachCallBuildsAnIndependentInstanceWithTheProductIdentity) {
    AEffect* first = entry(SilentHost);
    AEffect* second = entry(SilentHost);
    ASSERT_NE(first, nullptr) << "the first call should return an instance";
    ASSERT_NE(second, nullptr) << "the second call should return an instance";
    EXPECT_NE(first, second) << "each call should return its own AEffect";
    // Two AEffects could still share one object behind them, which this rules out. Both stay open
    // until the end of the test, so an address cannot be equal or distinct through reuse.
    EXPECT_NE(first->object, second->object) << "each AEffect should carry its own instance";
    for (AEffect* effect : {first, second}) {
        EXPECT_EQ(effect->magic, kEffectMagic) << "magic should read VstP";
        EXPECT_EQ(effect->numPrograms, 128) << "there should be 128 programs";
        EXPECT_EQ(effect->numParams, 38) << "there should be 38 parameters";
        EXPECT_EQ(effect->numInputs, 0) << "an instrument has no inputs";
        EXPECT_EQ(effect->numOutputs, 2) << "there should be two outputs";
        // The comparison is exact, so an extra flag fails as surely as a missing one. With the
        // editor bit set, 0x1111 & ~1 gives 0x1110, which is bits 4, 8 and 12.
        EXPECT_EQ(effect->flags & ~kHasEditor, 0x1110) << "replacing, double replacing and synth";
        EXPECT_EQ(effect->uniqueID, 0x4B765172) << "the unique identifier should be KvQr";
        EXPECT_EQ(effect->version, 10000) << "the vendor version should be 10000";
        EXPECT_EQ(effect->initialDelay, 0) << "there should be no latency";
        EXPECT_EQ(effect->ioRatio, 1.0f) << "the io ratio should be 1";
        EXPECT_TRUE(effect->dispatcher && effect->process && effect->setParameter &&
                    effect->getParameter && effect->processReplacing &&
                    effect->processDoubleReplacing)
            << "every callback a host calls should be filled in";
    }
    Close(first);
    Close(second);
}

TEST_F(ModuleHost, TwoThreadsCreatingAtOnceGetTwoWorkingInstances) {
    AEffect* made[2] = {};
    // Each thread writes its own array slot, so no lock is needed, and the joins make both writes
    // visible before the checks read them.
    std::thread a([&] { made[0] = entry(SilentHost); });
    std::thread b([&] { made[1] = entry(SilentHost); });
    a.join();
    b.join();
    ASSERT_TRUE(made[0] && made[1]) << "both threads should get an instance";
    EXPECT_NE(made[0]->object, made[1]->object) << "the instances should be distinct";
    for (AEffect* effect : made) {
        EXPECT_EQ(effect->magic, kEffectMagic) << "each instance should be complete";
        EXPECT_EQ(effect->numParams, 38) << "each instance should be fully built";
        // Closing inside the loop means the second instance is checked after the first has closed,
        // so its fields must survive that.
        Close(effect);
    }
}

// The editor, with its drawing surface from the Windows layer, is built with the instance.
TEST_F(ModuleHost, EditorIsAttachedDuringCreation) {
    AEffect* effect = entry(SilentHost);
    ASSERT_NE(effect, nullptr) << "the call should return an instance";
    EXPECT_EQ(effect->flags & kHasEditor, kHasEditor) << "the instance should have an editor";
    Close(effect);
}

TEST_F(ModuleHost, CarriesTheNineImagesAsPngResources) {
    const HMODULE handle = static_cast<HMODULE>(module.NativeHandle());
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Both ends count: 100 to 108 is nine identifiers, and the lookup of 109 after the loop proves
    // that the run ends there.
    for (int id = 100; id <= 108; ++id) {
        HRSRC resource = FindResourceA(handle, MAKEINTRESOURCEA(id), "PNG");
        ASSERT_NE(resource, nullptr) << "PNG resource " << id << " should be in the module";
        const DWORD size = SizeofResource(handle, resource);
        // The bytes lie in the loaded module itself, so there is nothing to free and they last as
        // long as the module stays loaded.
        const void* bytes = LockResource(LoadResource(handle, resource));
        ASSERT_NE(bytes, nullptr) << "PNG resource " << id << " should load";
        EXPECT_GT(size, 8u) << "PNG resource " << id << " should hold more than a signature";
        EXPECT_EQ(std::memcmp(bytes, signature, sizeof(signature)), 0)
            << "PNG resource " << id << " should start with the PNG signature";
    }
    EXPECT_EQ(FindResourceA(handle, MAKEINTRESOURCEA(109), "PNG"), nullptr)
        << "there should be no tenth image";
}

// Runs in a process of its own (see CMakeLists.txt): the drift generator is process-wide, so
// the render must be the first one in the process to match the Linux render.
TEST_F(ModuleHost, RenderPlaysTheScenarioAndRecordsIt) {
    std::vector<double> samples;
    ASSERT_TRUE(RenderScenario(entry, &samples)) << "the scenario should get an instance";
    double peak = 0.0;
    // Samples are interleaved in pairs, so `i` is a left sample, `i + 1` its right one, and index
    // 6 belongs to frame 3.
    for (size_t i = 0; i < samples.size(); i += 2) {
        // This has to come before the peak, because fmax drops a NaN and would hide it. The
        // equality check below extends the result to the right output.
        ASSERT_TRUE(std::isfinite(samples[i])) << "every sample should be finite, frame " << i / 2;
        ASSERT_EQ(samples[i], samples[i + 1]) << "both outputs should carry the same signal";
        peak = std::fmax(peak, std::fabs(samples[i]));
    }
    // Silence would pass every check in the loop, and so would an empty render; both leave the
    // peak at 0.
    EXPECT_GT(peak, 0.01) << "the notes should be heard";
    // A fatal failure above returns before this point, so a render with a bad sample is not
    // written for the comparison to read. A render that is merely too quiet still is.
    EXPECT_TRUE(WriteSamples(KOLVANE_RENDER_OUTPUT, samples))
        << "the render should be written to " << KOLVANE_RENDER_OUTPUT;
}

} // namespace

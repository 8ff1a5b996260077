// ThreadSanitizer stress: one instance driven from four threads at once (audio, automation,
// programs with chunks and texts, editor gestures with painting) while further threads create,
// play and destroy instances, beside it and inside the loaded module. Any data race ends the
// run (TSAN_OPTIONS).
#include "MidiEvents.h"
#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"
#include "ModuleLoader.h"
#include "ParamId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kFrames = 256;
constexpr int kParams = kParamCount;
constexpr int kPrograms = 128;

// Counts its calls and answers nothing; several threads call it at once.
std::atomic<long> hostCalls{0};
VstIntPtr VSTCALLBACK CountingHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    ++hostCalls;
    return 0;
}

struct Counts {
    std::atomic<long> blocks{0};
    std::atomic<long> nonFinite{0};
    std::atomic<long> parameterCalls{0};
    std::atomic<long> programCalls{0};
    std::atomic<long> chunkLoads{0};
    std::atomic<long> textCalls{0};
    std::atomic<long> gestures{0};
    std::atomic<long> paints{0};
    std::atomic<long> instances{0};
};

// KOLVANE_STRESS_SECONDS overrides the run time.
double RunSeconds() {
    const char* text = std::getenv("KOLVANE_STRESS_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 10.0;
}

using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);

// The module under test, loaded once: its instances are built by VSTPluginMain under the
// module's own creation lock and share the module's process-wide state.
EntryPoint ModuleEntry() {
    static ModuleLoader module(KOLVANE_MODULE_PATH);
    return reinterpret_cast<EntryPoint>(module.Symbol("VSTPluginMain"));
}

// One instance, in this process's copy of the plug-in or made by the module, started as a host
// starts it and closed with effClose.
class Instance {
public:
    Instance() : plugin(new Kolvane(&CountingHost)), effect(plugin->Effect()) { Start(); }
    explicit Instance(EntryPoint entry) : effect(entry(&CountingHost)) { Start(); }
    ~Instance() { Dispatch(effClose); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void Start() {
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, 0, kFrames);
        Dispatch(effMainsChanged, 0, 1);
    }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void SendMidi(int delta, int status, int data1, int data2) {
        SendMidiEvent(effect, delta, status, data1, data2);
    }

    // One block through one of the three process callbacks; false when a sample is not finite.
    bool Render(int path) {
        float floats[2][kFrames] = {};
        double doubles[2][kFrames] = {};
        float* floatOutputs[2] = {floats[0], floats[1]};
        double* doubleOutputs[2] = {doubles[0], doubles[1]};
        if (path % 3 == 0) effect->processReplacing(effect, nullptr, floatOutputs, kFrames);
        if (path % 3 == 1) effect->processDoubleReplacing(effect, nullptr, doubleOutputs, kFrames);
        if (path % 3 == 2) effect->process(effect, nullptr, floatOutputs, kFrames);
        for (int i = 0; i < kFrames; ++i) {
            if (!std::isfinite(floats[0][i]) || !std::isfinite(doubles[0][i])) return false;
        }
        return true;
    }

    Kolvane* plugin = nullptr; // only for an instance of this process's copy
    AEffect* effect;
};

void AudioThread(Instance& instance, Clock::time_point end, Counts& counts) {
    std::mt19937 random(1);
    for (int block = 0; Clock::now() < end; ++block) {
        int note = 36 + static_cast<int>(random() % 48);
        instance.SendMidi(static_cast<int>(random() % kFrames), 0x90, note, 100);
        instance.SendMidi(static_cast<int>(random() % kFrames), 0x80, 36 + random() % 48, 0);
        if (block % 50 == 0) instance.SendMidi(0, 0xB0, 123, 0);
        if (!instance.Render(block)) ++counts.nonFinite;
        ++counts.blocks;
    }
}

void AutomationThread(Instance& instance, Clock::time_point end, Counts& counts) {
    std::mt19937 random(2);
    std::uniform_real_distribution<float> normalized(0.0f, 1.0f);
    AEffect* effect = instance.effect;
    while (Clock::now() < end) {
        VstInt32 index = static_cast<VstInt32>(random() % kParams);
        effect->setParameter(effect, index, normalized(random));
        effect->getParameter(effect, static_cast<VstInt32>(random() % kParams));
        ++counts.parameterCalls;
        std::this_thread::yield();
    }
}

// Saves a chunk of the given kind and loads it straight back.
void ChunkRoundTrip(Instance& instance, VstInt32 index, Counts& counts) {
    void* data = nullptr;
    VstIntPtr size = instance.Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0) return;
    std::vector<unsigned char> copy(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    instance.Dispatch(effSetChunk, index, size, copy.data());
    ++counts.chunkLoads;
}

void TextCall(Instance& instance, std::mt19937& random, Counts& counts) {
    static const char* const kTexts[] = {"on", "off", "0.5", "-12", "8000", "nan", "1e308", ""};
    char buffer[256] = {};
    VstInt32 index = static_cast<VstInt32>(random() % kParams);
    switch (random() % 6) {
    case 0:
        std::snprintf(buffer, sizeof buffer, "%s", kTexts[random() % 8]);
        instance.Dispatch(effString2Parameter, index, 0, buffer);
        break;
    case 1:
        instance.Dispatch(effGetParamDisplay, index, 0, buffer);
        break;
    case 2:
        instance.Dispatch(effGetParamName, index, 0, buffer);
        break;
    case 3:
        instance.Dispatch(effGetProgramNameIndexed, static_cast<VstInt32>(random() % kPrograms), 0,
                          buffer);
        break;
    case 4:
        std::snprintf(buffer, sizeof buffer, "stress %u", static_cast<unsigned>(random()));
        instance.Dispatch(effSetProgramName, 0, 0, buffer);
        break;
    default:
        instance.Dispatch(effVendorSpecific, effGetParamDisplay, index, buffer, 0.5f);
        break;
    }
    ++counts.textCalls;
}

void ProgramThread(Instance& instance, Clock::time_point end, Counts& counts) {
    std::mt19937 random(3);
    while (Clock::now() < end) {
        switch (random() % 8) {
        case 0:
        case 1:
            instance.Dispatch(effSetProgram, 0, static_cast<VstIntPtr>(random() % kPrograms));
            ++counts.programCalls;
            break;
        case 2:
            ChunkRoundTrip(instance, 1, counts);
            break;
        case 3:
            if (random() % 8 == 0) ChunkRoundTrip(instance, 0, counts); // a bank is heavy
            break;
        default:
            TextCall(instance, random, counts);
            break;
        }
        std::this_thread::yield();
    }
}

struct Target {
    int x;
    int y;
};

// The centre of every control bound to a parameter: knobs, faders and switches.
std::vector<Target> BoundControls(IGraphics& graphics) {
    std::vector<Target> targets;
    for (int i = 0; i < graphics.ControlCount(); ++i) {
        const IControl* control = graphics.Control(i);
        if (!control || control->ParamIndex() < 0) continue;
        const IPixelRect& bounds = control->Bounds();
        targets.push_back({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    }
    return targets;
}

// Gestures as the window layer delivers them, and painting as its timer does, without the
// plug-in's lock: control values and paint flags cross threads on their own. The surface is
// this thread's, as an open window's is its window thread's.
void EditorThread(Instance& instance, Clock::time_point end, Counts& counts) {
    IGraphics* graphics = instance.plugin->Editor();
    if (!graphics || !graphics->OpenSurface()) return;
    const std::vector<Target> targets = BoundControls(*graphics);
    if (targets.empty()) return;
    std::mt19937 random(4);
    IMouseFlags left;
    left.left = true;
    while (Clock::now() < end) {
        const Target& target = targets[random() % targets.size()];
        if (random() % 10 == 0) {
            graphics->HandleDoubleClick(target.x, target.y, left);
        } else {
            graphics->HandleMouseDown(target.x, target.y, left);
            for (int step = 1; step <= 5; ++step) {
                int dy = static_cast<int>(random() % 41) - 20;
                graphics->HandleMouseDrag(target.x, target.y + step * dy, left);
            }
            graphics->HandleMouseUp(target.x, target.y, left);
        }
        graphics->HandleMouseWheel(target.x, target.y, left, random() % 2 ? 1 : -1);
        ++counts.gestures;
        IPixelRect region;
        if (graphics->CollectDirtyRegion(&region)) {
            graphics->PaintRegion(region);
            ++counts.paints;
        }
    }
}

// Creates, plays and closes instances, of this process's copy or, with an entry, the module's.
void ChurnThread(EntryPoint entry, Clock::time_point end, Counts& counts) {
    for (int round = 0; Clock::now() < end; ++round) {
        std::unique_ptr<Instance> instance =
            entry ? std::make_unique<Instance>(entry) : std::make_unique<Instance>();
        instance->SendMidi(0, 0x90, 48 + round % 24, 110);
        for (int block = 0; block < 4; ++block) {
            if (!instance->Render(block)) ++counts.nonFinite;
        }
        ++counts.instances;
    }
}
} // namespace

TEST(Stress, OneInstanceFromFourThreadsWhileOthersComeAndGo) {
    Instance instance;
    ASSERT_NE(instance.plugin->Editor(), nullptr) << "the instance has its editor object";
    ASSERT_NE(ModuleEntry(), nullptr) << "the module loads and exports VSTPluginMain";
    Counts counts;
    const double seconds = RunSeconds();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    threads.emplace_back(AudioThread, std::ref(instance), end, std::ref(counts));
    threads.emplace_back(AutomationThread, std::ref(instance), end, std::ref(counts));
    threads.emplace_back(ProgramThread, std::ref(instance), end, std::ref(counts));
    threads.emplace_back(EditorThread, std::ref(instance), end, std::ref(counts));
    // Two beside the driven instance in this process, two at once inside the module.
    threads.emplace_back(ChurnThread, nullptr, end, std::ref(counts));
    threads.emplace_back(ChurnThread, nullptr, end, std::ref(counts));
    threads.emplace_back(ChurnThread, ModuleEntry(), end, std::ref(counts));
    threads.emplace_back(ChurnThread, ModuleEntry(), end, std::ref(counts));
    for (std::thread& thread : threads)
        thread.join();

    std::printf("stress, %.0f s: %ld blocks, %ld parameter calls, %ld program changes, "
                "%ld chunk loads, %ld text calls, %ld gestures, %ld paints, %ld instances "
                "created and closed, %ld host calls\n",
                seconds, counts.blocks.load(), counts.parameterCalls.load(),
                counts.programCalls.load(), counts.chunkLoads.load(), counts.textCalls.load(),
                counts.gestures.load(), counts.paints.load(), counts.instances.load(),
                hostCalls.load());
    EXPECT_EQ(counts.nonFinite.load(), 0) << "every rendered sample is finite";
    EXPECT_GT(counts.blocks.load(), 0) << "the audio thread got its turns";
    EXPECT_GT(counts.parameterCalls.load(), 0) << "the automation thread got its turns";
    EXPECT_GT(counts.chunkLoads.load(), 0) << "the program thread got its turns";
    EXPECT_GT(counts.gestures.load(), 0) << "the editor thread got its turns";
    EXPECT_GT(counts.instances.load(), 0) << "instances came and went";
}

// The VST 3 bundle renders what the VST 2.4 module renders for the same events, to the bit, in
// both sample sizes, at the hosts' rates and block sizes, and in every legal call order.
#include "Performance.h"

#include "ParamId.h"
#include "Vst3Names.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Compares renders of the two plug-in interfaces and checks how the VST 3 side answers unusual
// calls. Each test loads its own module and makes its own instances. The comparison tests start
// both sides with the same rate and block size before playing the same cues. The lifecycle tests
// call the component and processor directly, so that they can stop at states Start passes through.
constexpr int kMaxBlock = 512;

// One run of the comparison. The entries of `blocks` stay within kMaxBlock, the size announced to
// both sides.
struct RenderCase {
    const char* name;
    double rate;
    bool wide;
    std::vector<int> blocks;
    int frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RenderCase; otherwise a failure would show the case's raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderMatchTest : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderMatchTest, Vst3RenderEqualsTheVstModuleToTheBit) {
    const RenderCase& c = GetParam();
    // The module is declared before the instance so that it is destroyed after it: the instance's
    // destructor still calls into the loaded binary.
    Vst3Module module;
    ASSERT_TRUE(module.Loaded()) << "the bundle loads: " << module.Error();
    Vst3Instance plugin(module);
    ASSERT_TRUE(plugin.Usable()) << "the factory makes a component with processor and controller";
    // The sample size set here must agree with the `wide` passed to RenderVst3 below.
    ASSERT_TRUE(plugin.Start(c.rate, kMaxBlock, c.wide ? vst3::kSample64 : vst3::kSample32));
    Vst2Reference reference;
    ASSERT_TRUE(reference.Usable()) << "the VST 2.4 module opens";
    reference.Start(c.rate, kMaxBlock);

    const Playing playing = {&TestScore(), c.blocks, c.frames};
    const std::vector<double> ours = RenderVst3(plugin, playing, c.wide);
    const std::vector<double> theirs = RenderVst2(reference, playing, c.wide, kMaxBlock);
    ASSERT_EQ(ours.size(), theirs.size()) << "both render every frame";
    // Two silent renders would also be equal, so the test first makes sure there is something to
    // compare.
    EXPECT_GT(PeakOf(ours), 0.01) << "the performance sounds";
    size_t differing = 0;
    size_t first = ours.size();
    // Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and it counts a NaN with the
    // same bits as equal.
    for (size_t i = 0; i < ours.size(); ++i)
        if (std::memcmp(&ours[i], &theirs[i], sizeof(double)) != 0) {
            ++differing;
            first = std::min(first, i);
        }
    // The samples are interleaved, so half the index is the frame: index 3001 is the right channel
    // of frame 1500.
    EXPECT_EQ(differing, 0u) << c.name << ": samples differ from frame " << first / 2;
}

// 14000 frames run past the last cue at 12000 and take in 2000 frames after it. The case of
// one-frame blocks ends at 7000, just before the first note-off of the bass.
INSTANTIATE_TEST_SUITE_P(
    Faces, RenderMatchTest,
    testing::Values(
        RenderCase{"float, 44.1 kHz", 44100.0, false, {256, 128, 37, 1, 500, 64}, 14000},
        RenderCase{"double, 44.1 kHz", 44100.0, true, {256, 128, 37, 1, 500, 64}, 14000},
        RenderCase{"float, 48 kHz", 48000.0, false, {480, 17}, 14000},
        RenderCase{"double, 96 kHz", 96000.0, true, {512}, 14000},
        RenderCase{"float, 192 kHz", 192000.0, false, {333, 512, 2}, 14000},
        RenderCase{"blocks of one frame", 44100.0, false, {1}, 7000}),
    [](const testing::TestParamInfo<RenderCase>& tested) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "float, 44.1
        // kHz" becomes "float441kHz". The names must still differ once stripped.
        std::string name;
        for (const char* c = tested.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(RenderLimits, ABlockLongerThanAnnouncedRendersInPiecesAndWritesNoFurther) {
    constexpr int kAnnounced = 64;
    constexpr int kFrames = 1000;
    constexpr float kGuard = 12345.0f;
    Vst3Module module;
    Vst3Instance plugin(module);
    ASSERT_TRUE(plugin.Usable());
    ASSERT_TRUE(plugin.Start(44100.0, kAnnounced));
    Vst2Reference reference;
    reference.Start(44100.0, kAnnounced);

    // The 16 extra frames show a write past the end. 12345 is exact as a float, so it can be
    // compared with ==.
    std::vector<float> left(kFrames + 16, kGuard), right(kFrames + 16, kGuard);
    EventList events;
    events.NoteOn(3, 0, 60, 0.8f);
    EXPECT_EQ(plugin.Process(kFrames, left.data(), right.data(), &events), vst3::kResultOk)
        << "a longer block is still rendered";
    for (size_t i = kFrames; i < left.size(); ++i)
        ASSERT_TRUE(left[i] == kGuard && right[i] == kGuard) << "nothing written past frame " << i;

    // The MIDI velocity nearest to 0.8 is 102, since 0.8 * 127 is 101.6. The exact comparison
    // below needs both notes to sound the same.
    const std::vector<Cue> note = {{3, CueKind::kNoteOn, 60, 102, 0}};
    const Playing playing = {&note, {kFrames}, kFrames};
    const std::vector<double> theirs = RenderVst2(reference, playing, false, kAnnounced);
    // `theirs` is interleaved, so the left sample of frame i is at 2 * i. The right channel is not
    // compared here.
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(static_cast<double>(left[static_cast<size_t>(i)]),
                  theirs[2 * static_cast<size_t>(i)])
            << "frame " << i << " equals the module rendered in announced-size pieces";
    }
}

TEST(RenderLimits, AnEmptyBlockAppliesItsChangesAndTouchesNoBuffer) {
    Vst3Module module;
    Vst3Instance plugin(module);
    ASSERT_TRUE(plugin.Start(44100.0, 256));
    ParameterChanges changes;
    changes.Add(kFilterCutoff, 0, 0.25);
    changes.Add(kolvane_vst3::kProgramParamId, 0, 3 / 127.0);
    // Zeroed data has no output bus and null buffers, as a host sends when it has changes but no
    // sound to ask for.
    vst3::ProcessData data = {};
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    EXPECT_EQ(plugin.processor->process(&data), vst3::kResultOk) << "a flush is answered";
    // The change went in through the processor and is read back from the controller, so this also
    // checks that the two share it.
    EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kolvane_vst3::kProgramParamId),
                     3 / 127.0)
        << "the flush's program change is applied";
    EXPECT_EQ(plugin.processor->process(nullptr), vst3::kInvalidArgument) << "no data is refused";
}

// A note that sounds: the peak of `blocks` blocks of 256 frames after a note-on.
double PeakAfterNote(Vst3Instance& plugin, bool playNote, int blocks) {
    std::vector<float> left(256), right(256);
    EventList events;
    if (playNote) events.NoteOn(0, 0, 57, 1.0f);
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b) {
        // The events go with the first block alone; sent again, they would start the note in each
        // block. No note-off follows, so the note is still held on return.
        plugin.Process(256, left.data(), right.data(), b == 0 ? &events : nullptr);
        for (float s : left)
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    return peak;
}

TEST(Lifecycle, EveryLegalOrderOfSetupActivationAndProcessingRenders) {
    Vst3Module module;
    Vst3Instance plugin(module);
    ASSERT_TRUE(plugin.Usable());
    vst3::ProcessSetup setup = {0, vst3::kSample32, 256, 48000.0};
    // Start would call setProcessing as well, so the steps are made one by one to render in the
    // state before it.
    ASSERT_EQ(plugin.processor->setupProcessing(&setup), vst3::kResultOk);
    ASSERT_EQ(plugin.component->setActive(1), vst3::kResultOk);
    EXPECT_GT(PeakAfterNote(plugin, true, 4), 0.01) << "active without setProcessing renders";
    EXPECT_EQ(plugin.processor->setupProcessing(&setup), vst3::kResultFalse)
        << "setup is refused while active";
    plugin.processor->setProcessing(1);
    plugin.processor->setProcessing(0);
    plugin.processor->setProcessing(1);
    // Deactivates while processing is still on, without the setProcessing(0) that Stop sends
    // first.
    ASSERT_EQ(plugin.component->setActive(0), vst3::kResultOk);
    setup.sampleRate = 96000.0;
    setup.maxSamplesPerBlock = 128;
    ASSERT_EQ(plugin.processor->setupProcessing(&setup), vst3::kResultOk)
        << "a new setup once inactive";
    ASSERT_EQ(plugin.component->setActive(1), vst3::kResultOk);
    // No note is played, so sound here could come only from the earlier run. PeakAfterNote still
    // asks for 256 frames, so each block is also twice the 128 now announced.
    EXPECT_LT(PeakAfterNote(plugin, false, 2), 1e-6)
        << "activation starts from silence: the held note of the last run is gone";
    EXPECT_GT(PeakAfterNote(plugin, true, 4), 0.01) << "and plays again at the new setup";
    EXPECT_EQ(plugin.component->setActive(1), vst3::kResultOk) << "a repeated call is harmless";
}

TEST(Lifecycle, SetupRefusesWhatCannotBeRendered) {
    Vst3Module module;
    Vst3Instance plugin(module);
    struct Bad {
        vst3::ProcessSetup setup;
        const char* why;
    };
    // The fields are the process mode, sample size, longest block and rate. NaN needs its own case
    // because it compares false with every number, so a test like rate <= 0 does not catch it.
    const Bad cases[] = {{{0, 2, 256, 44100.0}, "an unknown sample size"},
                         {{0, vst3::kSample32, 0, 44100.0}, "no block"},
                         {{0, vst3::kSample32, 256, 0.0}, "a rate of 0"},
                         {{0, vst3::kSample32, 256, NAN}, "a rate that is not a number"}};
    // Each case is copied because setupProcessing takes a pointer to a setup it may change.
    for (Bad bad : cases)
        EXPECT_NE(plugin.processor->setupProcessing(&bad.setup), vst3::kResultOk) << bad.why;
    EXPECT_EQ(plugin.processor->canProcessSampleSize(vst3::kSample64), vst3::kResultTrue);
    vst3::SpeakerArrangement mono = 1 << 19;
    vst3::SpeakerArrangement stereo = vst3::kStereo;
    EXPECT_EQ(plugin.processor->setBusArrangements(nullptr, 0, &mono, 1), vst3::kResultFalse)
        << "a mono output is refused";
    EXPECT_EQ(plugin.processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultFalse)
        << "an input is refused";
    // No input and one stereo output is the arrangement Start asks for.
    EXPECT_EQ(plugin.processor->setBusArrangements(nullptr, 0, &stereo, 1), vst3::kResultTrue);
}
} // namespace

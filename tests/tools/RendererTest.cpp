// The renderer as a user runs it: error paths, sample-accurate onsets, parameters, MIDI files.
#include "Phrases.h"
#include "RenderRun.h"
#include "SmfBytes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>

#ifndef KOLVANE_MODULE_PATH
// The build may define this path itself; the bare file name is used only when it does not.
#define KOLVANE_MODULE_PATH "Kolvane.so"
#endif
#ifndef NO_ENTRY_POINT_PATH
#define NO_ENTRY_POINT_PATH "no_entry_point.so"
#endif
#ifndef BAD_MAGIC_PATH
#define BAD_MAGIC_PATH "bad_magic.so"
#endif
#ifndef CRASHING_PLUGIN_PATH
#define CRASHING_PLUGIN_PATH "crashing_plugin.so"
#endif

namespace {

// The tests pass no sample rate to the renderer, so this must stay equal to its default, or the
// onset computed from it would be wrong.
constexpr double kRate = 44100.0;
const std::string kModule = KOLVANE_MODULE_PATH;

// One failing command line and how it must end. Rows that leave exitCode out get 1, so the refused
// command line and the crash have to name theirs.
struct ErrorCase {
    const char* name;
    // Makes the inputs in the folder and returns the arguments; the output is out.wav there.
    std::function<std::vector<std::string>(const ScratchFolder&)> arguments;
    const char* message;
    int exitCode = 1; // 2 for a refused command line, -1 for a crash
};

// Options come first, then the module, then the output path. The list is taken by value so that it
// can be extended without touching the caller's.
std::vector<std::string> Render(const std::string& module, const ScratchFolder& folder,
                                std::vector<std::string> extra = {}) {
    extra.push_back(module);
    extra.push_back(folder.File("out.wav"));
    return extra;
}

std::vector<std::string> RenderMidi(const ScratchFolder& folder, const Bytes& midi) {
    WriteFile(folder.File("tune.mid"), midi);
    return Render(kModule, folder, {"--midi", folder.File("tune.mid")});
}

// Each row holds a function instead of finished arguments because the inputs must be written to a
// folder that exists only while its case runs.
const ErrorCase kErrorCases[] = {
    {"missing module", [](const ScratchFolder& f) { return Render(f.File("nowhere.so"), f); },
     "module not found"},
    {"file that is no shared library",
     [](const ScratchFolder& f) {
         WriteFile(f.File("text.so"), Bytes{'h', 'e', 'l', 'l', 'o'});
         return Render(f.File("text.so"), f);
     },
     "cannot load module"},
    {"library without an entry point",
     [](const ScratchFolder& f) { return Render(NO_ENTRY_POINT_PATH, f); },
     "is not a VST 2.4 plug-in: it exports neither VSTPluginMain nor main"},
    {"entry point with a bad magic",
     [](const ScratchFolder& f) { return Render(BAD_MAGIC_PATH, f); },
     "is not a VST 2.4 plug-in: its AEffect has a bad magic"},
    {"missing MIDI file",
     [](const ScratchFolder& f) {
         return Render(kModule, f, {"--midi", f.File("none.mid")});
     },
     "cannot read MIDI file"},
    {"truncated MIDI file",
     [](const ScratchFolder& f) {
         Bytes whole = OneNoteFile();
         // The cut takes 6 bytes off the track at the end, so the length its chunk declares
         // reaches past the end of the file.
         return RenderMidi(f, Bytes(whole.begin(), whole.end() - 6));
     },
     "bad MIDI file: truncated chunk"},
    {"MIDI file with a wrong header",
     [](const ScratchFolder& f) { return RenderMidi(f, Chunk("RIFF", Be(0, 6))); },
     "bad MIDI file: not a Standard MIDI File"},
    {"unknown parameter name",
     [](const ScratchFolder& f) {
         return Render(kModule, f, {"--param", "No such knob=0.5"});
     },
     "unknown parameter name \"No such knob\""},
    {"program out of range",
     [](const ScratchFolder& f) {
         return Render(kModule, f, {"--program", "500"});
     },
     "program 500 does not exist"},
    {"parameter index out of range",
     [](const ScratchFolder& f) {
         // Valid indexes run from 0 to 37, so 38 is the first one past the end.
         return Render(kModule, f, {"--param", "38=0.5"});
     },
     "parameter 38 does not exist"},
    {"parameter value out of range",
     [](const ScratchFolder& f) {
         // Index 13 exists, so only the value is at fault, and the command line itself is refused
         // with exit code 2.
         return Render(kModule, f, {"--param", "13=1.5"});
     },
     "the value must be normalised, between 0 and 1", 2},
    // Found through main (a missed fallback would fail with exit code 1 instead).
    {"plug-in exporting only main, crashing mid-render",
     [](const ScratchFolder& f) { return Render(CRASHING_PLUGIN_PATH, f); }, "", -1},
    {"output folder missing",
     [](const ScratchFolder& f) {
         // Render always puts the output directly in the folder, so this case builds its arguments
         // by hand to name a subfolder that was not created.
         return std::vector<std::string>{kModule, f.File("missing/out.wav")};
     },
     "cannot create"},
};

TEST(Renderer, EachBadInputFailsWithItsMessageAndLeavesNoOutput) {
    for (const ErrorCase& bad : kErrorCases) {
        ScratchFolder folder;
        RunResult run = RunRenderer(bad.arguments(folder));
        EXPECT_EQ(run.exitCode, bad.exitCode)
            << bad.name << " ends the renderer with exit code " << bad.exitCode;
        EXPECT_NE(run.output.find(bad.message), std::string::npos)
            << bad.name << " prints \"" << bad.message << "\"; it printed: " << run.output;
        for (const std::string& entry : folder.Entries()) {
            // rfind with position 0 returns 0 only if the entry begins with out.wav, so a
            // temporary name such as out.wav.tmp is caught as well, while inputs like tune.mid
            // pass.
            EXPECT_NE(entry.rfind("out.wav", 0), 0u)
                << bad.name << " leaves no output or temporary file, found " << entry;
        }
    }
}

// Needs a folder with nothing else in it, since the listing must be exactly out.wav. It returns a
// value, which rules out the ASSERT macros, so after a failed read the caller may get empty
// channels.
WavData RenderToWav(const ScratchFolder& folder, std::vector<std::string> options) {
    RunResult run = RunRenderer(Render(kModule, folder, std::move(options)));
    EXPECT_EQ(run.exitCode, 0) << "the render succeeds: " << run.output;
    WavData wav;
    EXPECT_TRUE(ReadWav(folder.File("out.wav"), wav)) << "the output is a stereo WAV file";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.wav"})
        << "only the finished file is left";
    return wav;
}

// A note on makes the plug-in's very next sample non-zero, so the first sound shows where
// the host placed the first event, whatever block it fell in.
TEST(Renderer, PhraseOnsetLandsOnItsSampleForEveryBlockSize) {
    const int64_t onset = PhraseEvents(Phrase::Chord, kRate).front().frame;
    ScratchFolder reference;
    WavData expected = RenderToWav(reference, {"--phrase", "chord", "--block", "256"});
    ASSERT_EQ(FirstNonZero(expected), onset) << "the chord starts on its computed sample";
    EXPECT_EQ(expected.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << "32-bit float by default";

    const struct {
        const char* block;
        const char* format;
        int sndfileFormat;
    } variants[] = {{"1", "float", SF_FORMAT_FLOAT},
                    {"100", "float", SF_FORMAT_FLOAT},
                    {"1000", "pcm24", SF_FORMAT_PCM_24}};
    for (const auto& variant : variants) {
        ScratchFolder folder;
        WavData wav = RenderToWav(
            folder, {"--phrase", "chord", "--block", variant.block, "--format", variant.format});
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | variant.sndfileFormat)
            << variant.format << " selects its sample format";
        EXPECT_EQ(FirstNonZero(wav), onset) << "blocks of " << variant.block << " start on time";
        ASSERT_EQ(wav.left.size(), expected.left.size()) << "the length does not depend on blocks";
        // Rounding to 24 bits changes the samples, so pcm24 is held only to the format, the onset
        // and the length; the float variants must match the reference exactly.
        if (variant.sndfileFormat != SF_FORMAT_FLOAT) continue;
        EXPECT_EQ(wav.left, expected.left) << "blocks of " << variant.block << " render the same";
    }
}

TEST(Renderer, ParametersAreFoundByIndexNameOrNameInAnyCase) {
    // All three settings name parameter 37, the last one, and normalised 0 is the bottom of its
    // range, plain 0.
    for (const char* setting : {"37=0", "Master volume=0", "MASTER VOLUME=0"}) {
        ScratchFolder folder;
        WavData wav = RenderToWav(folder, {"--phrase", "chord", "--param", setting});
        EXPECT_EQ(FirstNonZero(wav), -1) << "--param " << setting << " mutes the output";
    }
}

// Program 7 releases over seconds: its chord is rendered until it has faded below the level.
TEST(Renderer, EndBelowRendersASoundToItsEnd) {
    ScratchFolder folder;
    const WavData wav = RenderToWav(
        folder, {"--phrase", "chord", "--program", "7", "--end-below", "-90", "--tail", "60"});
    // Peak of the left channel from the first index up to, but not including, the second. The
    // floor of 1e-30 keeps log10 away from zero, so pure silence reads as about -600 dB.
    auto peakDb = [&](size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(wav.left[i]));
        return 20.0 * std::log10(std::max(peak, 1e-30f));
    };
    const size_t second = 44100, length = wav.left.size();
    const size_t release = 2 * second + second / 32; // the chord's end, at 2 s after its lead-in
    // release is 88200 + 1378 = 89578, so the length must exceed 221878 samples. Stopping here
    // otherwise also keeps the unsigned subtractions below from wrapping.
    ASSERT_GT(length, release + 3 * second) << "the release goes on for seconds";
    EXPECT_LT(length, release + 60 * second) << "and ends before the cap";
    EXPECT_LT(peakDb(length - second, length), -90.0) << "the last second is below -90 dBFS";
    // This window is the tenth of a second just before the last second. Had the renderer gone on
    // for another half second after the fade, the window would be quiet too and the check would
    // fail.
    EXPECT_GE(peakDb(length - second - 4410, length - second), -90.0)
        << "which the sound was not long before it";
}

TEST(Renderer, MidiFilePlaysOnTimeAndGetsItsTail) {
    ScratchFolder folder;
    WriteFile(folder.File("tune.mid"), OneNoteFile());
    // RenderToWav is not used here because tune.mid shares the folder and would fail its listing
    // check.
    RunResult run = RunRenderer(
        {"--midi", folder.File("tune.mid"), "--tail", "0.5", kModule, folder.File("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << "the render succeeds: " << run.output;
    WavData wav;
    ASSERT_TRUE(ReadWav(folder.File("out.wav"), wav)) << "the output is a stereo WAV file";
    EXPECT_EQ(wav.sampleRate, 44100) << "the default sample rate";
    // At half a second per quarter, tick 480 falls on 0.5 * 44100 = 22050 and tick 960 on 44100;
    // the tail adds 22050 more, 66150 in all.
    EXPECT_EQ(FirstNonZero(wav), 22050) << "the note at one quarter note starts at half a second";
    EXPECT_EQ(wav.left.size(), 44100u + 22050u) << "the last event at one second, then the tail";
}

} // namespace

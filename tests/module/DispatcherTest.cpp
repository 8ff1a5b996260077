// Dispatcher commands and queries as a host issues them: programs, texts, chunks, pins.
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
// Sends dispatcher opcodes to one opened instance and checks the return codes, the texts written
// into caller buffers and the state that later queries reveal. GoogleTest builds a new fixture per
// test, so changes made in one test do not reach another. Tests change state through the set
// opcodes or setParameter and read it back as text through ProgramName and ParamText, which also
// check that the plug-in stays inside the buffer. The chunk tests copy the returned bytes into
// their own vector before handing them back. The bank test adds two hosts of its own, because its
// name lengths depend on the host detected.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use
        // host.effect without checking it for null.
        ASSERT_NE(host.Create(), nullptr);
        host.Dispatch(effOpen);
    }
    std::string ProgramName(int index) {
        // 24 bytes hold 23 characters and the terminator, the limit that ProgramNamesAndRenaming
        // checks with a longer name.
        GuardedText text(24);
        host.Dispatch(effGetProgramNameIndexed, index, 0, text.Data());
        EXPECT_TRUE(text.CanaryIntact()) << "program " << index << " name fits 24 bytes";
        return text.Text();
    }
    std::string ParamText(VstInt32 opcode, int index) {
        GuardedText text(32);
        // The text starts empty so that an opcode that writes nothing reads back as "". The
        // invalid-index checks in ParameterTexts depend on this.
        text.Data()[0] = '\0';
        host.Dispatch(opcode, index, 0, text.Data());
        EXPECT_TRUE(text.CanaryIntact()) << "opcode " << opcode << " stays within 32 bytes";
        return text.Text();
    }
    TestHost host;
};
} // namespace

TEST_F(Dispatcher, ProgramListOfAFreshInstance) {
    EXPECT_EQ(ProgramName(0), "Init");
    EXPECT_EQ(ProgramName(1), "Quarvell | Quarva Bass");
    EXPECT_EQ(ProgramName(14), "Nimbrel-K | Prez");
    EXPECT_EQ(ProgramName(23), "Nimbrel-K | Plng");
    // Programs 0 to 23 carry factory names; the remaining 104 slots, 24 to 127, all read "Empty".
    for (int i = 24; i < 128; ++i)
        EXPECT_EQ(ProgramName(i), "Empty") << "program " << i;
    GuardedText text(24);
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 128, 0, text.Data()), 0)
        << "out of range gives an empty name and 0";
    EXPECT_EQ(text.Text(), "");
    // Index 3 is valid, so the null buffer alone accounts for the 0.
    EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 3, 0, nullptr), 0) << "null buffer";
}

TEST_F(Dispatcher, SelectingProgramsRecordsTheOneLeft) {
    EXPECT_EQ(host.Dispatch(effGetProgram), 0);
    // The change applies to the current program, 0. Going to program 5 and back to 0 must bring
    // 0.5 back, which works only if leaving program 0 stores its live values first.
    host.effect->setParameter(host.effect, kMasterVolume, 0.5f);
    host.Dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.Dispatch(effGetProgram), 5) << "program 5 is current";
    host.Dispatch(effSetProgram, 0, 0);
    EXPECT_FLOAT_EQ(host.effect->getParameter(host.effect, kMasterVolume), 0.5f)
        << "the change made in Init was recorded when leaving it";
    // effSetProgram takes the program in the value argument, not in the index. 128 and -1 are the
    // nearest numbers outside 0 to 127.
    host.Dispatch(effSetProgram, 0, 128);
    host.Dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(host.Dispatch(effGetProgram), 0) << "out-of-range selections change nothing";
}

TEST_F(Dispatcher, ProgramNamesAndRenaming) {
    char name[] = "My Bass";
    EXPECT_EQ(host.Dispatch(effSetProgramName, 0, 0, name), 0);
    GuardedText current(24);
    host.Dispatch(effGetProgramName, 0, 0, current.Data());
    EXPECT_EQ(current.Text(), "My Bass");
    char empty[] = "";
    host.Dispatch(effSetProgramName, 0, 0, empty);
    EXPECT_EQ(ProgramName(0), "My Bass") << "an empty text keeps the old name";
    // Null pointers carry no expectation here: both calls only have to return without touching
    // memory.
    host.Dispatch(effSetProgramName, 0, 0, nullptr);
    host.Dispatch(effGetProgramName, 0, 0, nullptr);

    // Far longer than any buffer: of the 1000 characters 23 remain, and the terminator fills byte
    // 24.
    std::string longName(1000, 'x');
    host.Dispatch(effSetProgramName, 0, 0, longName.data());
    EXPECT_EQ(ProgramName(0), std::string(23, 'x')) << "names are cut to the host's 24 bytes";
}

TEST_F(Dispatcher, ParameterTexts) {
    EXPECT_EQ(ParamText(effGetParamName, kOsc1Waveform), "Oscillator 1 waveform");
    EXPECT_EQ(ParamText(effGetParamName, kFilterCutoff), "Filter cutoff");
    // The 31 characters and the terminator fill the 32 bytes that ParamText offers.
    EXPECT_EQ(ParamText(effGetParamName, kVolVelocity), "Volume envelope velocity sensit")
        << "a long name is cut to 31 characters";
    // Number and unit come from separate opcodes. The waveform shows a bare number and the filter
    // switch a word, and both have an empty label.
    EXPECT_EQ(ParamText(effGetParamDisplay, kFilterCutoff), "8000.00");
    EXPECT_EQ(ParamText(effGetParamLabel, kFilterCutoff), "hz");
    EXPECT_EQ(ParamText(effGetParamDisplay, kOsc1Waveform), "2");
    EXPECT_EQ(ParamText(effGetParamLabel, kOsc1Waveform), "");
    EXPECT_EQ(ParamText(effGetParamDisplay, kFilterEnabled), "off");
    EXPECT_EQ(ParamText(effGetParamLabel, kFilterEnabled), "");
    EXPECT_EQ(ParamText(effGetParamLabel, kOsc1Coarse), "semitones");
    // kParamCount is the first index past the end and -1 the last before the start. The
    // null-buffer check uses index 0, which is valid, so only the pointer is at fault.
    for (VstInt32 opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel}) {
        EXPECT_EQ(ParamText(opcode, kParamCount), "") << "invalid index writes nothing";
        EXPECT_EQ(ParamText(opcode, -1), "") << "invalid index writes nothing";
        EXPECT_EQ(host.Dispatch(opcode, 0, 0, nullptr), 0) << "null buffer";
    }
}

TEST_F(Dispatcher, StringToParameter) {
    char on[] = "on";
    char one[] = "1";
    char number[] = "2.9";
    // The return value tells whether the text was accepted. The switch reads "off" in a fresh
    // instance, so "on" afterwards proves the text took effect.
    EXPECT_EQ(host.Dispatch(effString2Parameter, kFilterEnabled, 0, on), 1);
    EXPECT_EQ(ParamText(effGetParamDisplay, kFilterEnabled), "on");
    EXPECT_EQ(host.Dispatch(effString2Parameter, kFilterEnabled, 0, one), 0)
        << "only the display texts";
    EXPECT_EQ(host.Dispatch(effString2Parameter, kOsc1Coarse, 0, number), 1);
    EXPECT_EQ(ParamText(effGetParamDisplay, kOsc1Coarse), "2") << "2.9 stored, shown truncated";
    // A null text with a valid index still answers 1, while an invalid index answers 0 even with a
    // good text.
    EXPECT_EQ(host.Dispatch(effString2Parameter, kOsc1Coarse, 0, nullptr), 1)
        << "null text: no effect";
    EXPECT_EQ(host.Dispatch(effString2Parameter, kParamCount, 0, number), 0) << "invalid index";
    char huge[] = "99999";
    host.Dispatch(effString2Parameter, kFilterCutoff, 0, huge);
    EXPECT_EQ(ParamText(effGetParamDisplay, kFilterCutoff), "8000.00") << "text values are clamped";
    EXPECT_TRUE(host.CallsOf(audioMasterAutomate).empty()) << "text entry is not automated";
}

TEST_F(Dispatcher, ProgramChunkRoundTrip) {
    void* data = nullptr;
    // Index 1 asks for the current program alone and index 0 for the whole bank. The size is the
    // return value, and the address of the data is written through the pointer.
    VstIntPtr size = host.Dispatch(effGetChunk, 1, 0, &data);
    // 8 header bytes + 38 parameters * 8 bytes per double = 312.
    ASSERT_EQ(size, 312) << "header and 38 doubles";
    ASSERT_NE(data, nullptr);
    const unsigned char header[8] = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(data, header, 8), 0) << "magic and version";
    // The bytes belong to the plug-in, so they are copied before any further call could change
    // them.
    std::vector<unsigned char> saved(static_cast<unsigned char*>(data),
                                     static_cast<unsigned char*>(data) + size);

    // Moves the cutoff away from its saved value; otherwise the display would read 8000.00 whether
    // or not the chunk was applied.
    host.effect->setParameter(host.effect, kFilterCutoff, 0.25f);
    EXPECT_EQ(host.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(saved.size()), saved.data()), 1);
    EXPECT_EQ(ParamText(effGetParamDisplay, kFilterCutoff), "8000.00")
        << "the saved cutoff is back";
    EXPECT_EQ(host.Dispatch(effGetChunk, 1, 0, nullptr), 0) << "no place for the pointer";
    EXPECT_EQ(host.Dispatch(effSetChunk, 1, 10, nullptr), 0) << "no data";
    EXPECT_EQ(host.Dispatch(effSetChunk, 1, -1, saved.data()), 0) << "negative size";
}

TEST_F(Dispatcher, BankChunkCarriesEveryProgram) {
    TestHost longNames; // a host known to pass 256-byte buffers sees the names whole
    // Has to be set before effOpen, because the plug-in asks for the product string at that point
    // and sizes its name texts by the answer.
    longNames.productString = "REAPER";
    ASSERT_NE(longNames.Create(), nullptr);
    longNames.Dispatch(effOpen);
    void* data = nullptr;
    VstIntPtr size = longNames.Dispatch(effGetChunk, 0, 0, &data);
    // The bank header takes 8 bytes, as in a program chunk.
    size_t expected = 8;
    // These queries run between effGetChunk and the copy of its bytes, so the chunk memory has to
    // stay valid across them.
    for (int i = 0; i < 128; ++i) {
        GuardedText name(256);
        longNames.Dispatch(effGetProgramNameIndexed, i, 0, name.Data());
        // A record is 5 bytes, the name without a terminator and 38 doubles (304 bytes): "Init"
        // gives 5 + 4 + 304 = 313, "Empty" gives 314.
        expected += 5 + name.Text().size() + 304;
    }
    EXPECT_EQ(static_cast<size_t>(size), expected) << "8 + sum(5 + L + 304) over 128 records";
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);

    TestHost other;
    ASSERT_NE(other.Create(), nullptr);
    char renamed[] = "Changed";
    // Renaming program 0 first makes "Init" evidence of the restored bank rather than of a fresh
    // instance.
    other.Dispatch(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(other.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 1);
    GuardedText text(24);
    other.Dispatch(effGetProgramNameIndexed, 0, 0, text.Data());
    EXPECT_EQ(text.Text(), "Init") << "the bank restored program 0's name";
}

TEST_F(Dispatcher, PinProperties) {
    VstPinProperties pin = {};
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    // Only the first pin of the pair carries the stereo flag; the second is merely active.
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_STREQ(pin.label, "Output 1");
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_EQ(pin.flags, kVstPinIsActive);
    EXPECT_STREQ(pin.label, "Output 2");
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(host.Dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
    // Runs from -1 to 2, so index 0 is refused as well.
    for (int i = -1; i < 3; ++i)
        EXPECT_EQ(host.Dispatch(effGetInputProperties, i, 0, &pin), 0) << "no inputs";
}

TEST_F(Dispatcher, SpeakerArrangements) {
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    // The input arrangement's address goes back through the value argument and the output's
    // through the pointer. Both point at structures the plug-in owns, so the test does not free
    // them.
    EXPECT_EQ(
        host.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output),
        1);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(input->type, kSpeakerArrEmpty);
    EXPECT_EQ(input->numChannels, 0);
    EXPECT_EQ(output->type, kSpeakerArrStereo);
    EXPECT_EQ(output->numChannels, 2);
    EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 1) << "null: no change";
    EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 1);
}

TEST_F(Dispatcher, MidiKeyNamesAreEmpty) {
    MidiKeyName key = {};
    key.thisKeyNumber = 60;
    // The old text shows that the plug-in really clears the name, although it answers 0.
    std::strcpy(key.keyName, "junk");
    EXPECT_EQ(host.Dispatch(effGetMidiKeyName, 0, 0, &key), 0);
    EXPECT_STREQ(key.keyName, "");
    EXPECT_EQ(host.Dispatch(effGetMidiKeyName, 0, 0, nullptr), 0);
}

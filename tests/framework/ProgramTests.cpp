// Program slots as a host drives them: listing, selecting, recording, renaming, user programs.
#include "ChunkBytes.h"
#include "ParamId.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks the 128 program slots through the calls a host makes. A slot holds a name and one stored
// value per parameter, apart from the live parameters: recording copies live values into the
// current slot, and selecting copies a slot's values back. HostSelect joins the two steps in the
// order a host needs. Other tests free slots through a bank, define programs directly, or read the
// event log to check which changes are reported and in what order.
const char* const kFactoryNames[] = {
    "Init",
    "Quarvell | Quarva Bass",
    "Quarvell | FACE EATER 8092",
    "Quarvell | Apex Twin",
    "Quarvell | Rubber Bass",
    "Quarvell | Purple is a Color",
    "Quarvell | Super Strings",
    "Quarvell | Coming Into View",
    "Quarvell | Echo Chrome",
    "Quarvell | Off-Brand PWM",
    "Quarvell | Dusty Case",
    "Quarvell | Omnichord Dreams",
    "Quarvell | It Gets Cuter",
    "Quarvell | Watchers",
    "Nimbrel-K | Prez",
    "Nimbrel-K | Ogre",
    "Nimbrel-K | Ploy",
    "Nimbrel-K | Horn",
    "Nimbrel-K | Hrsh",
    "Nimbrel-K | Diet",
    "Nimbrel-K | Dint",
    "Nimbrel-K | Furl",
    "Nimbrel-K | Nimb",
    "Nimbrel-K | Plng",
};

// The host's program change: the current values are recorded, then the program is selected.
bool HostSelect(IPluginBase& plugin, int index) {
    // Must come before the selection, which overwrites the live parameters; in the other order the
    // edits of the program being left would be lost. A null name records the values without
    // renaming.
    plugin.ModifyCurrentPreset(nullptr);
    return plugin.SelectPreset(index);
}

// Gives the text the host would show for the current value; the return type copies it out of the
// local buffer.
std::string Display(const IPluginBase& plugin, int param) {
    char text[kParamTextSize];
    plugin.Param(param)->FormatForHost(plugin.Param(param)->Value(), text);
    return text;
}

// A bank of the plug-in's current programs in which the given slots are free.
Bytes BankWithFreeSlots(IPluginBase& plugin, const std::vector<int>& freeSlots) {
    // Goes through the saved form because a bank can mark slots as free. Starting from the
    // plug-in's own bank keeps all other slots as they are. The given slots must be valid indices
    // of that bank.
    std::vector<BankRecord> records = ParseBank(SavedChunk(plugin, false), plugin.ParamCount());
    for (int slot : freeSlots) {
        BankRecord& record = records[static_cast<size_t>(slot)];
        record.initialized = false;
        // A free slot carries no values, so the list is emptied together with the flag.
        record.values.clear();
    }
    return BankBytes(records);
}
} // namespace

TEST(Programs, FreshInstanceListsInitFactoryAndEmpty) {
    TestPlugin plugin;
    ASSERT_EQ(plugin.PresetCount(), 128) << "the host is offered 128 programs";
    for (int i = 0; i < 128; ++i) {
        std::string expected = i < 24 ? kFactoryNames[i] : "Empty";
        EXPECT_EQ(plugin.PresetName(i), expected) << "name of program " << i;
        EXPECT_TRUE(plugin.Preset(i)->initialized) << "program " << i << " holds a program";
        // 38 values of 8 bytes each make 304 bytes.
        EXPECT_EQ(plugin.Preset(i)->state.Size(), 304) << "program " << i << " holds 38 values";
    }
    EXPECT_EQ(plugin.CurrentPreset(), 0) << "a new instance is on program 0";
    EXPECT_EQ(SlotValues(plugin, 0), plugin.Values()) << "Init holds the defaults";
    EXPECT_EQ(SlotValues(plugin, 127), plugin.Values()) << "Empty holds the defaults";
    EXPECT_STREQ(plugin.PresetName(-1), "") << "an index below 0 has an empty name";
    EXPECT_STREQ(plugin.PresetName(128), "") << "an index past the last has an empty name";
}

TEST(Programs, FactoryValuesLieInRangeAndLoadUnchanged) {
    TestPlugin plugin;
    for (int slot = 1; slot < 24; ++slot) {
        std::vector<double> stored = SlotValues(plugin, slot);
        // Fatal, because the loop below indexes 38 entries.
        ASSERT_EQ(stored.size(), 38u) << "program " << slot << " gives all 38 values";
        ASSERT_TRUE(plugin.SelectPreset(slot)) << "program " << slot << " loads";
        // Loading clamps, so a stored value outside its range would come back different from what
        // was read before.
        EXPECT_EQ(plugin.Values(), stored) << "program " << slot << " needs no clamping";
        for (int i = 0; i < 38; ++i) {
            if (plugin.Param(i)->UsesIntegerSteps()) {
                const double value = stored[static_cast<size_t>(i)];
                // The comparison above speaks only for the range, so whole numbers are tested
                // separately.
                EXPECT_EQ(value, static_cast<int>(value))
                    << "program " << slot << " gives parameter " << i << " a whole number";
            }
        }
    }
}

TEST(Programs, SelectedProgramsShowTheirValues) {
    const struct {
        int program;
        int param;
        const char* display;
        const char* label;
    } cases[] = {
        {1, 1, "-12", "semitones"}, {1, 13, "20.00", "hz"},   {1, 12, "on", ""},
        {1, 35, "2", ""},           {3, 13, "6800.00", "hz"}, {3, 32, "-8000.00", "hz"},
    };
    TestPlugin plugin;
    for (const auto& c : cases) {
        // Rows may name the program that is already current. HostSelect then records its values
        // and loads the same ones again, which changes nothing.
        ASSERT_TRUE(HostSelect(plugin, c.program)) << "program " << c.program << " loads";
        EXPECT_EQ(Display(plugin, c.param), c.display)
            << "program " << c.program << " shows parameter " << c.param << " as " << c.display;
        EXPECT_STREQ(plugin.Param(c.param)->HostLabel(), c.label)
            << "program " << c.program << ", unit of parameter " << c.param;
    }
}

TEST(Programs, LeavingAProgramRecordsItsValues) {
    TestPlugin plugin;
    // Half of the linear range 20..8000 is 4010, which differs from program 3's cutoff of 6800, so
    // the two programs cannot be confused.
    plugin.Param(kFilterCutoff)->SetFromNormalized(0.5);
    const double edited = plugin.Param(kFilterCutoff)->Value();
    ASSERT_TRUE(HostSelect(plugin, 3)) << "program 3 loads";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), 6800.0) << "program 3 brings its own cutoff";
    ASSERT_TRUE(HostSelect(plugin, 0)) << "program 0 loads";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), edited)
        << "the edit made on program 0 stayed with it";
    EXPECT_EQ(plugin.CurrentPreset(), 0) << "program 0 is current again";
}

TEST(Programs, RenamingRecordsTheValues) {
    TestPlugin plugin;
    plugin.Param(kMasterVolume)->SetClamped(0.5);
    plugin.ModifyCurrentPreset("Loud");
    EXPECT_STREQ(plugin.PresetName(0), "Loud") << "a given text renames the program";
    // Reads the slot itself and not the live parameter, which would hold 0.5 even if nothing had
    // been recorded.
    EXPECT_EQ(SlotValues(plugin, 0)[kMasterVolume], 0.5) << "renaming records the current values";

    plugin.Param(kMasterVolume)->SetClamped(0.1);
    plugin.ModifyCurrentPreset("");
    EXPECT_STREQ(plugin.PresetName(0), "Loud") << "an empty text keeps the old name";
    EXPECT_EQ(SlotValues(plugin, 0)[kMasterVolume], 0.1) << "and still records the values";
}

// Selecting a free slot turns it into a program made from the live values instead of loading
// anything. The changing cutoff shows who recorded what: 9 starts with 1000, receives 2000 when it
// is left for 5, and brings back 2000 later although the live value is 3000 by then.
TEST(Programs, FreedSlotsBecomeNumberedUserPrograms) {
    TestPlugin plugin;
    ASSERT_EQ(LoadChunk(plugin, false, BankWithFreeSlots(plugin, {5, 9})), 1) << "the bank loads";
    ASSERT_FALSE(plugin.Preset(5)->initialized) << "the bank freed program 5";
    ASSERT_FALSE(plugin.Preset(9)->initialized) << "the bank freed program 9";

    plugin.Param(kFilterCutoff)->SetClamped(1000);
    ASSERT_TRUE(HostSelect(plugin, 9)) << "a free program can be selected";
    EXPECT_STREQ(plugin.PresetName(9), "user preset 1") << "the first user program";
    EXPECT_EQ(SlotValues(plugin, 9), plugin.Values()) << "it holds the current values";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), 1000.0) << "the parameters keep their values";

    plugin.Param(kFilterCutoff)->SetClamped(2000);
    ASSERT_TRUE(HostSelect(plugin, 5)) << "the second free program can be selected";
    // The number follows the user programs already named, not the slot position, so slot 5 becomes
    // 2 because slot 9 was filled earlier.
    EXPECT_STREQ(plugin.PresetName(5), "user preset 2") << "user programs are counted by name";
    EXPECT_EQ(plugin.Preset(9)->state.Size(), 304) << "leaving 9 recorded its values";

    plugin.Param(kFilterCutoff)->SetClamped(3000);
    ASSERT_TRUE(HostSelect(plugin, 9)) << "program 9 is a program now";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), 2000.0)
        << "selecting 9 loads the values recorded for it";
    EXPECT_STREQ(plugin.PresetName(9), "user preset 1") << "and keeps its name";
}

TEST(Programs, DefinePresetTakesTheFirstFreeSlot) {
    TestPlugin plugin("0-1 0-2", false);
    // The marker pair below must store this 0.25 and not its own tiny number.
    plugin.Param(kOsc1Fine)->SetClamped(0.25);
    const IPluginBase::PresetValue pairs[] = {
        {kOsc1Fine, 9.999e-08}, // the marker: the current value is stored instead
        {kFilterCutoff, 500},   {kFilterCutoff, 600}, // a later pair replaces an earlier one
        {kOsc1Coarse, 99},                            // stored unclamped
        {kParamCount, 1},       {-1, 1},              // no such parameter: ignored
    };
    // The 6 is the number of pairs in the array and has to change along with it.
    plugin.DefinePreset("Mine", 6, pairs);
    ASSERT_TRUE(plugin.Preset(0)->initialized) << "slot 0 was the first free slot";
    EXPECT_STREQ(plugin.PresetName(0), "Mine") << "the slot gets the given name";
    std::vector<double> expected = plugin.Values();
    expected[kFilterCutoff] = 600;
    expected[kOsc1Coarse] = 99;
    EXPECT_EQ(SlotValues(plugin, 0), expected)
        << "given values as given, the marker and unset ones as the current values";
    EXPECT_FALSE(plugin.Preset(1)->initialized) << "one definition fills one slot";

    ASSERT_TRUE(plugin.SelectPreset(0)) << "the defined program loads";
    // The stored 99 is limited only on its way into the parameter, whose range ends at 24; the
    // slot itself was just shown to hold 99.
    EXPECT_EQ(plugin.Param(kOsc1Coarse)->Value(), 24.0) << "its values are clamped when loaded";
}

TEST(Programs, DefinePresetCopiesReadyMadeValues) {
    TestPlugin plugin("0-1 0-2", false);
    IStateChunk values;
    std::vector<double> expected;
    for (int i = 0; i < kParamCount; ++i) {
        expected.push_back(i * 0.5);
        // Values of i / 2 ignore the ranges on purpose: the cutoff at index 13 gets 6.5, below its
        // minimum of 20, so any clamping would show.
        values.AppendDouble(i * 0.5);
    }
    IStateChunk shortValues;
    // One double shorter, 296 bytes instead of 304. A chunk of the wrong size must not use up slot
    // 0, or the next definition would land in slot 1.
    shortValues.Append(values.Data(), values.Size() - 8);
    plugin.DefinePreset("Short", shortValues);
    EXPECT_FALSE(plugin.Preset(0)->initialized) << "a state one value short fills nothing";
    plugin.DefinePreset("Ready", values);
    ASSERT_TRUE(plugin.Preset(0)->initialized) << "slot 0 was the first free slot";
    EXPECT_STREQ(plugin.PresetName(0), "Ready") << "the slot gets the given name";
    EXPECT_EQ(SlotValues(plugin, 0), expected) << "and the values as given, unclamped";
}

// Recording into a factory program must not reach data shared between instances. One instance that
// existed before the change and one created after it are both compared with the original values.
TEST(Programs, EachInstanceOwnsItsFactoryPrograms) {
    TestPlugin first;
    TestPlugin second;
    const std::vector<double> original = SlotValues(second, 3);
    ASSERT_TRUE(first.SelectPreset(3)) << "program 3 loads";
    first.Param(kFilterCutoff)->SetClamped(500);
    first.ModifyCurrentPreset("Mine");
    EXPECT_NE(SlotValues(first, 3), original) << "the first instance recorded its change";
    EXPECT_EQ(SlotValues(second, 3), original) << "another instance keeps its own program 3";
    EXPECT_EQ(SlotValues(TestPlugin(), 3), original) << "and a new instance gets the original";
}

TEST(Programs, SelectingOutOfRangeFailsAndChangesNothing) {
    TestPlugin plugin;
    ASSERT_TRUE(plugin.SelectPreset(4)) << "program 4 loads";
    // Loading program 4 has already reported every parameter, so the log is emptied to leave only
    // what the failed selections cause.
    plugin.events.clear();
    for (int index : {-1, 128, 100000}) {
        EXPECT_FALSE(HostSelect(plugin, index)) << "program " << index << " does not exist";
        EXPECT_EQ(plugin.CurrentPreset(), 4) << "the current program stays after " << index;
        EXPECT_EQ(plugin.CurrentProgram(), 4) << "and the core reads it back under the lock";
    }
    EXPECT_TRUE(plugin.ChangedIndices().empty()) << "no parameter was reported changed";
}

// A load reports all 38 parameters, whether or not their values changed, so a listener can rely on
// a complete pass in index order.
TEST(Programs, ParamChangedFollowsEveryLoadInIndexOrder) {
    std::vector<int> everyIndex;
    for (int i = 0; i < 38; ++i)
        everyIndex.push_back(i);

    TestPlugin plugin;
    ASSERT_TRUE(plugin.SelectPreset(3)) << "program 3 loads";
    EXPECT_EQ(plugin.ChangedIndices(), everyIndex) << "selecting reports 0 to 37 once each";

    plugin.events.clear();
    ASSERT_EQ(LoadChunk(plugin, true, SavedChunk(plugin, true)), 1) << "a program chunk loads";
    EXPECT_EQ(plugin.ChangedIndices(), everyIndex) << "a program chunk reports 0 to 37";

    plugin.events.clear();
    ASSERT_EQ(LoadChunk(plugin, false, SavedChunk(plugin, false)), 1) << "a bank loads";
    std::vector<int> bankOrder;
    // A bank load makes two passes, 76 reports in all, because the last stored program goes
    // through the live parameters before the current one is brought back.
    for (int n = 0; n < 2; ++n)
        bankOrder.insert(bankOrder.end(), everyIndex.begin(), everyIndex.end());
    EXPECT_EQ(plugin.ChangedIndices(), bankOrder)
        << "a bank reports 0 to 37 for the last program it stored, then for the current one";
}

TEST(Programs, EditorValueIsAutomatedThenReported) {
    TestPlugin plugin;
    plugin.SetParamFromEditor(kOsc2Coarse, 0.75);
    ASSERT_EQ(plugin.events.size(), 2u) << "one automation and one change report";
    EXPECT_EQ(plugin.events[0].kind, 'A') << "the host is told first";
    EXPECT_EQ(plugin.events[0].index, 5) << "about parameter 5";
    EXPECT_EQ(plugin.events[0].value, 0.75) << "with the normalised value";
    EXPECT_EQ(plugin.events[1].kind, 'P') << "then ParamChanged runs";
    EXPECT_EQ(plugin.events[1].index, kOsc2Coarse) << "for the same parameter";
    // Position 0.75 on a range of -24..24 is -24 + 48 * 0.75 = 12.
    EXPECT_EQ(plugin.Param(kOsc2Coarse)->Value(), 12.0)
        << "the value went through the normalised mapping";

    plugin.events.clear();
    // The first index past the table must neither reach the host nor run ParamChanged, so the log
    // stays empty.
    plugin.SetParamFromEditor(kParamCount, 0.5);
    EXPECT_TRUE(plugin.events.empty()) << "an index past the last does nothing";
}

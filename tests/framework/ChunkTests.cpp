// Program and bank chunks byte for byte, short and malformed chunks, and the round trip.
#include "ChunkBytes.h"
#include "HeapInUse.h"
#include "ParamId.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {
// The result runs in parameter index order, the order in which the tests expect values in a chunk.
std::vector<double> Defaults(const IPluginBase& plugin) {
    std::vector<double> values;
    for (int i = 0; i < plugin.ParamCount(); ++i)
        values.push_back(plugin.Param(i)->DefaultValue());
    return values;
}

// Taking the first argument by value lets it be extended in place: callers' named vectors stay as
// they were, and calls can be nested to join three pieces.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Values of a factory program: they differ from the defaults in many places.
std::vector<double> ProgramValues(int program) {
    // A throwaway instance, so that selecting the program leaves the plug-in under test alone.
    TestPlugin plugin;
    plugin.SelectPreset(program);
    return plugin.Values();
}
} // namespace

TEST(ProgramChunk, FreshInstanceHandsOutHeaderAndDefaults) {
    TestPlugin plugin;
    // The header is spelled out as bytes here instead of coming from HeaderBytes, so a mistake in
    // that helper cannot hide an equal mistake in the plug-in.
    Bytes expected =
        Concat({0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}, ValuesBytes(Defaults(plugin)));
    ASSERT_EQ(expected.size(), 312u) << "the expectation itself is 8 + 38 x 8 bytes";
    EXPECT_EQ(SavedChunk(plugin, true), expected)
        << "\"tffp\", version 00 00 01 00, then the 38 defaults as little-endian doubles";
}

// A bank request whose bytes lack a header, or carry a version below 0x00010000, is expected to
// load as the values of one program, with the same outcome as a program request. The values come
// from program 3 and go into program 7, which shows that the target is the current program and not
// the one they were read from.
TEST(ProgramChunk, LoadsWithOrWithoutHeader) {
    const std::vector<double> values = ProgramValues(3);
    const struct {
        const char* what;
        bool isProgram;
        Bytes bytes;
    } cases[] = {
        {"a program chunk with header", true, Concat(HeaderBytes(), ValuesBytes(values))},
        {"a 304-byte program chunk without header", true, ValuesBytes(values)},
        {"trailing bytes after the values", true,
         Concat(Concat(HeaderBytes(), ValuesBytes(values)), {1, 2, 3})},
        {"a bank request without header", false, ValuesBytes(values)},
        {"a bank request with version 0x0000FFFF", false,
         Concat(HeaderBytes(0x0000FFFF), ValuesBytes(values))},
    };
    for (const auto& c : cases) {
        TestPlugin plugin;
        ASSERT_TRUE(plugin.SelectPreset(7)) << "program 7 is current";
        // Read before the load, so that a write spilling into the next slot shows up as a
        // difference.
        const std::vector<double> program8 = SlotValues(plugin, 8);
        EXPECT_EQ(LoadChunk(plugin, c.isProgram, c.bytes), 1) << c.what << " loads";
        EXPECT_EQ(plugin.Values(), values) << c.what << ": all 38 values";
        EXPECT_EQ(SlotValues(plugin, 7), values) << c.what << ": recorded into the current program";
        EXPECT_EQ(SlotValues(plugin, 8), program8) << c.what << ": other programs unchanged";
        EXPECT_STREQ(plugin.PresetName(7), "Quarvell | Coming Into View")
            << c.what << ": the name stays";
    }
}

TEST(ProgramChunk, OutOfRangeValuesAreStoredClamped) {
    TestPlugin plugin;
    std::vector<double> values = Defaults(plugin);
    // 99999 lies above the cutoff's maximum of 8000 and -100 below the coarse minimum of -24, so
    // one chunk tries both ends of the clamp.
    values[kFilterCutoff] = 99999;
    values[kOsc1Coarse] = -100;
    ASSERT_EQ(LoadChunk(plugin, true, Concat(HeaderBytes(), ValuesBytes(values))), 1)
        << "the chunk loads";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), 8000.0) << "cutoff is clamped to its maximum";
    EXPECT_EQ(plugin.Param(kOsc1Coarse)->Value(), -24.0) << "coarse is clamped to its minimum";
    // The expectation is brought to the limits before saving. The saved bytes then have to match
    // in all 38 places, which also shows that the 36 values in range passed through unchanged.
    values[kFilterCutoff] = 8000;
    values[kOsc1Coarse] = -24;
    EXPECT_EQ(SavedChunk(plugin, true), Concat(HeaderBytes(), ValuesBytes(values)))
        << "saving again writes the clamped values";
}

TEST(ProgramChunk, NonFiniteValuesLoadAsDefaults) {
    TestPlugin plugin;
    ASSERT_TRUE(plugin.SelectPreset(3)) << "program 3 is current";
    std::vector<double> values = plugin.Values();
    // Clamping by comparisons is not enough for NaN, since every ordered comparison with it is
    // false and it can slip through. Infinity would end at a limit of the range, while the test
    // asks for the default.
    values[kFilterCutoff] = std::numeric_limits<double>::quiet_NaN();
    values[kOsc1Fine] = std::numeric_limits<double>::infinity();
    values[kModToCutoff] = -std::numeric_limits<double>::infinity();
    ASSERT_EQ(LoadChunk(plugin, true, ValuesBytes(values)), 1) << "the chunk loads";
    EXPECT_EQ(plugin.Param(kFilterCutoff)->Value(), 8000.0) << "NaN loads as the default";
    EXPECT_EQ(plugin.Param(kOsc1Fine)->Value(), 0.0) << "infinity loads as the default";
    EXPECT_EQ(plugin.Param(kModToCutoff)->Value(), 0.0) << "minus infinity loads as the default";
}

// The bytes are a valid chunk of defaults while program 3 is current, so the size or the pointer
// is the sole reason to refuse. The largest size has to be turned down before the data is read,
// because only 312 bytes stand behind the pointer.
TEST(ProgramChunk, RefusedSizesTouchNoParameter) {
    TestPlugin plugin;
    ASSERT_TRUE(plugin.SelectPreset(3)) << "program 3 is current";
    const std::vector<double> before = plugin.Values();
    const Bytes chunk = Concat(HeaderBytes(), ValuesBytes(Defaults(plugin)));
    const int32_t refused[] = {-1, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()};
    // Four bytes put in beforehand reveal a refused call that clears or refills the buffer.
    IStateChunk buffer;
    buffer.Append("keep", 4);
    for (int32_t count : refused) {
        // Emptied on every pass, so that an event recorded earlier is not blamed on this size.
        plugin.events.clear();
        EXPECT_EQ(plugin.SetStateChunk(true, &buffer, chunk.data(), count), 0)
            << "a size of " << count << " is refused";
        EXPECT_EQ(plugin.Values(), before) << "no parameter changed for size " << count;
        EXPECT_TRUE(plugin.events.empty()) << "nothing was reported for size " << count;
        EXPECT_EQ(buffer.Size(), 4) << "the buffer keeps its contents for size " << count;
    }
    // 312 is the correct size, 8 + 38 x 8, so in these two calls the null pointer alone causes the
    // refusal.
    EXPECT_EQ(plugin.SetStateChunk(true, &buffer, nullptr, 312), 0) << "no bytes: refused";
    EXPECT_EQ(plugin.SetStateChunk(true, nullptr, chunk.data(), 312), 0) << "no buffer: refused";
    void* data = nullptr;
    EXPECT_EQ(plugin.GetStateChunk(true, &buffer, nullptr), 0) << "no place for the pointer";
    EXPECT_EQ(data, nullptr) << "nothing handed out";
}

TEST(BankChunk, FreshBankHoldsAllProgramsInOrder) {
    TestPlugin plugin;
    const Bytes bank = SavedChunk(plugin, false);
    // Fatal on failure, because the next check forms an iterator eight bytes in.
    ASSERT_GE(bank.size(), 8u) << "the bank has a header";
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 8), HeaderBytes()) << "\"tffp\" and 0x00010000";
    // A record is a four-byte name length, the name's L bytes, a one-byte flag and 304 bytes of
    // values. A six-letter name thus gives 5 + 6 + 304 = 315 bytes.
    size_t expectedSize = 8;
    for (int i = 0; i < 128; ++i)
        expectedSize += 5 + std::strlen(plugin.PresetName(i)) + 304;
    EXPECT_EQ(bank.size(), expectedSize) << "8 + the sum of 5 + L + 304 over 128 records";

    const std::vector<BankRecord> records = ParseBank(bank, kParamCount);
    // Must stop the test on a mismatch, since the loop below indexes 128 records without checking.
    ASSERT_EQ(records.size(), 128u) << "128 records";
    for (int i = 0; i < 128; ++i) {
        const BankRecord& record = records[static_cast<size_t>(i)];
        EXPECT_EQ(record.name, plugin.PresetName(i)) << "record " << i << "'s name";
        EXPECT_TRUE(record.initialized) << "record " << i << " holds a program";
        EXPECT_EQ(record.values, SlotValues(plugin, i)) << "record " << i << "'s values";
    }
}

// The source gets a free slot, an empty name and an edited program before it is saved. The copy is
// compared with it slot by slot and then by its own saved bytes, so a loss in either loading or
// saving shows.
TEST(BankChunk, RoundTripReproducesEveryNameFlagAndValue) {
    TestPlugin source;
    std::vector<BankRecord> records = ParseBank(SavedChunk(source, false), kParamCount);
    records[40].initialized = false;
    records[40].values.clear();
    records[41].name = "";
    ASSERT_EQ(LoadChunk(source, false, BankBytes(records)), 1) << "the edited bank loads";
    // Moves the source off program 0, where a fresh instance starts. Without this, the check that
    // the copy stays at 0 could not tell whether the bank carried the selection along.
    ASSERT_TRUE(source.SelectPreset(7)) << "program 7 is current in the source";
    source.Param(kFilterCutoff)->SetClamped(1234.5);
    // The edit has to come before SavedChunk, or the bank would hold the program as it was loaded.
    source.ModifyCurrentPreset("Edited");
    const Bytes bank = SavedChunk(source, false);

    TestPlugin copy;
    ASSERT_EQ(LoadChunk(copy, false, bank), 1) << "the bank loads into a fresh instance";
    EXPECT_EQ(copy.CurrentPreset(), 0) << "the current program is not part of the bank";
    for (int i = 0; i < 128; ++i) {
        EXPECT_STREQ(copy.PresetName(i), source.PresetName(i)) << "name of program " << i;
        EXPECT_EQ(copy.Preset(i)->initialized, source.Preset(i)->initialized)
            << "flag of program " << i;
        // Program 40 was made free and has no values in the bank, so its flag and name are
        // compared but not its values.
        if (source.Preset(i)->initialized) {
            EXPECT_EQ(SlotValues(copy, i), SlotValues(source, i)) << "values of program " << i;
        }
    }
    EXPECT_EQ(copy.Values(), SlotValues(source, 0)) << "the copy shows its current program";
    EXPECT_EQ(SavedChunk(copy, false), bank) << "the copy saves the same bank, byte for byte";
}

TEST(BankChunk, LongAndTerminatedNamesFitTheSlot) {
    TestPlugin source;
    std::vector<BankRecord> records = ParseBank(SavedChunk(source, false), kParamCount);
    // 254 bytes, then a two-byte character across the 255-byte limit, then more.
    records[4].name = std::string(254, 'a') + "\xC3\xA9" + std::string(44, 'b');
    // The explicit length of 8 keeps the zero byte and the text after it; built from the literal
    // alone, the string would end at "Cut".
    records[5].name = std::string("Cut\0here", 8);
    records[6].name = std::string(255, 'c');
    TestPlugin plugin;
    // Record 4's name is 254 + 2 + 44 = 300 bytes. A plain cut at 255 would leave the first byte
    // of the two-byte character behind, so 254 bytes are kept. The reader must still advance by
    // the stored 300, not by what it kept, or record 5 would be read from the middle of this name.
    ASSERT_EQ(LoadChunk(plugin, false, BankBytes(records)), 1)
        << "the records after a long name are found";
    EXPECT_EQ(std::string(plugin.PresetName(4)), std::string(254, 'a'))
        << "a 300-byte name is cut to 255 bytes without splitting a character";
    EXPECT_STREQ(plugin.PresetName(5), "Cut") << "a zero byte ends the name";
    EXPECT_EQ(std::string(plugin.PresetName(6)), std::string(255, 'c'))
        << "a 255-byte name is kept whole";
    EXPECT_STREQ(plugin.PresetName(7), "Quarvell | Coming Into View") << "record 7 follows";
    EXPECT_EQ(SlotValues(plugin, 7), records[7].values) << "with its values";
}

// Everything a host could observe of the instance's programs and parameters.
struct Observed {
    std::vector<double> values;
    int current;
    std::vector<std::string> names;
    std::vector<bool> flags;
    std::vector<std::vector<double>> slots;
    // Doubles are compared with ==, so a NaN in either snapshot makes them unequal even when
    // nothing changed.
    bool operator==(const Observed& other) const {
        return values == other.values && current == other.current && names == other.names &&
               flags == other.flags && slots == other.slots;
    }
};

Observed Observe(const TestPlugin& plugin) {
    // The braces fill the fields in declaration order; the three lists start empty and grow
    // together, so index i means the same program in each.
    Observed seen{plugin.Values(), plugin.CurrentPreset(), {}, {}, {}};
    for (int i = 0; i < plugin.PresetCount(); ++i) {
        seen.names.emplace_back(plugin.PresetName(i));
        seen.flags.push_back(plugin.Preset(i)->initialized);
        seen.slots.push_back(SlotValues(plugin, i));
    }
    return seen;
}

// A failed load must leave no partial result. The first records of most bank cases are well formed
// and differ from what the plug-in holds, so a reader that stored records as it went, before
// reaching the bad one, would be caught by the snapshot.
TEST(Chunks, ThatEndEarlyOrAreMalformedFailAndChangeNothing) {
    TestPlugin source;
    std::vector<BankRecord> records = ParseBank(SavedChunk(source, false), kParamCount);
    for (size_t i = 0; i < 3; ++i) {
        records[i].name = "Slot " + std::to_string(i);
        records[i].values[kMasterVolume] = 0.01 * (i + 1);
    }
    const Bytes full = BankBytes(records);
    // The offset of the third record, counting from 0: 8 + 2 x 315 = 638. The cases add to it to
    // cut inside a chosen field.
    const size_t record2 = 8 + 2 * (5 + 6 + 304); // two records named "Slot n"
    const auto prefix = [&full](size_t size) {
        return Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    };
    // Two good records, then a name length and 400 bytes of filler. A length of 1000 runs past the
    // filler, a negative one must not move the reader backwards, and the largest would overflow if
    // added to the read position in 32 bits.
    const auto withNameLength = [&records](int32_t length) {
        Bytes bank = BankBytes({records[0], records[1]});
        AppendInt32(bank, length);
        bank.insert(bank.end(), 400, 'x');
        return bank;
    };
    std::vector<double> ten = ProgramValues(1);
    ten.resize(10);
    // The cuts fall inside each kind of field: two bytes into the length, three into the six-byte
    // name, 100 into the 304 bytes of values. The cut after record 126 removes 5 + 5 + 304 bytes,
    // which counts on the last program having a five-byte name.
    const struct {
        const char* what;
        bool isProgram;
        Bytes bytes;
    } cases[] = {
        {"a program chunk of 10 values", true, Concat(HeaderBytes(), ValuesBytes(ten))},
        {"an empty program chunk", true, {}},
        {"a program chunk of a header alone", true, HeaderBytes()},
        {"an empty bank", false, {}},
        {"a 10-byte bank", false, Bytes(10, 0x41)},
        {"a bank ending after its header", false, HeaderBytes()},
        {"a bank ending inside record 2's values", false, prefix(record2 + 4 + 6 + 1 + 100)},
        {"a bank ending inside record 2's name", false, prefix(record2 + 4 + 3)},
        {"a bank ending inside record 2's length", false, prefix(record2 + 2)},
        {"a bank ending after record 126", false, prefix(full.size() - (5 + 5 + 304))},
        {"a bank ending one byte early", false, prefix(full.size() - 1)},
        {"a negative name length", false, withNameLength(-5)},
        {"the most negative name length", false,
         withNameLength(std::numeric_limits<int32_t>::min())},
        {"a name length past the data", false, withNameLength(1000)},
        {"the largest name length", false, withNameLength(std::numeric_limits<int32_t>::max())},
    };
    for (const auto& c : cases) {
        TestPlugin plugin;
        ASSERT_TRUE(plugin.SelectPreset(3)) << "program 3 is current";
        // Edits the current program first, so that a failed load which fell back to the factory
        // programs would also be noticed.
        plugin.Param(kVolVelocity)->SetClamped(0.5);
        plugin.ModifyCurrentPreset("Before");
        const Observed before = Observe(plugin);
        // Comes after the setup, so that what the selection and the edit may have reported is not
        // counted against the load.
        plugin.events.clear();
        EXPECT_EQ(LoadChunk(plugin, c.isProgram, c.bytes), 0) << c.what << " fails";
        EXPECT_TRUE(Observe(plugin) == before)
            << c.what << ": every value, name, flag and program is as before";
        EXPECT_TRUE(plugin.events.empty()) << c.what << ": no parameter is reported changed";
    }
}

// LoadBank is stricter than a host's chunk request: the size must match the bank exactly, and the
// program to select is checked in the same call, so a bad index leaves even a good bank unloaded.
TEST(Chunks, LoadBankTakesExactlyOneHeaderedBankAndItsProgram) {
    TestPlugin source;
    std::vector<BankRecord> records = ParseBank(SavedChunk(source, false), kParamCount);
    records[9].name = "Renamed nine";
    // Seventeen significant digits pin down one double, so a detour through float or rounded text
    // would change the value and fail the comparison below.
    records[9].values[kMasterVolume] = 0.0033634543418884291;
    const Bytes bank = BankBytes(records);
    Bytes headerless(bank.begin() + 8, bank.end());
    Bytes longer = bank;
    longer.push_back(0);
    const struct {
        const char* what;
        Bytes bytes;
        // Programs run from 0 to 127, which makes 128 the first index to refuse.
        int program;
    } refused[] = {
        {"a bank without its header", headerless, 9},
        {"a bank with a byte after it", longer, 9},
        {"a bank one byte short", Bytes(bank.begin(), bank.end() - 1), 9},
        {"a program past the last", bank, 128},
    };
    for (const auto& c : refused) {
        TestPlugin plugin;
        const Observed before = Observe(plugin);
        EXPECT_FALSE(
            plugin.LoadBank(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.program))
            << c.what << " is refused";
        EXPECT_TRUE(Observe(plugin) == before) << c.what << ": nothing changed";
    }
    TestPlugin plugin;
    ASSERT_TRUE(plugin.LoadBank(bank.data(), static_cast<int32_t>(bank.size()), 9));
    EXPECT_EQ(plugin.CurrentPreset(), 9) << "the program given is selected";
    EXPECT_EQ(plugin.Values(), records[9].values) << "with its values to the bit";
    EXPECT_EQ(SavedChunk(plugin, false), bank) << "the bank saves back as loaded";
}

TEST(BankChunk, ALoadedBankKeepsEachProgramAtItsSize) {
    // 128 programs of 304 bytes each: stored at their size, a loaded bank is not a page apiece.
    TestPlugin plugin;
    const Bytes bank = SavedChunk(plugin, false);
    // Measured once the saved bank exists, so its own allocation is not counted as growth.
    const size_t before = HeapBytesInUse();
    ASSERT_GT(LoadChunk(plugin, false, bank), 0);
    // Both readings are made signed before subtracting: the heap may shrink, and an unsigned
    // difference would then wrap to a huge number.
    const long grown = static_cast<long>(HeapBytesInUse()) - static_cast<long>(before);
    // The instance already holds 128 programs, so the load should replace them and add little. One
    // further set of values would be 128 x 304 = 38912 bytes, already over the limit of 32768, and
    // a 4096-byte page for each program would come to 524288.
    EXPECT_LT(grown, 32 * 1024) << "the instance grew by " << grown << " bytes";
}

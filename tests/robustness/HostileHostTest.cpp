// What a hostile or careless host can do through the module, each with the sound behaviour
// expected of it: no crash, no write past a buffer, state kept or recoverable, finite audio.
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kParams = kParamCount;
constexpr int kPrograms = 128;
constexpr int kFrames = 256;
constexpr size_t kHeaderBytes = 8;
// One 8-byte double per parameter: 38 values take 304 bytes, which makes a program chunk of 312
// bytes with its header.
constexpr size_t kValuesBytes = 8 * kParams;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An empty vector counts as finite, so callers have to make sure that something was rendered.
template <typename Sample> bool AllFinite(const std::vector<Sample>& samples) {
    for (Sample s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

// Index 0 asks for the whole bank, 1 for the current program. The plug-in hands out a pointer to
// its own memory, so the bytes are copied before another call can change them.
Bytes Chunk(TestHost& host, VstInt32 index) {
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, index, 0, &data);
    // A refused or empty chunk becomes an empty vector, which then fails the size checks of the
    // callers.
    if (size <= 0 || !data) return {};
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The 38 plain values, as the program chunk carries them.
std::vector<double> PlainValues(TestHost& host) {
    Bytes chunk = Chunk(host, 1);
    // NaN is the starting value because it fails every range comparison: a chunk of the wrong size
    // is reported as out of range instead of passing as plausible numbers.
    std::vector<double> values(kParams, std::nan(""));
    if (chunk.size() != kHeaderBytes + kValuesBytes) return values;
    // Copied as raw bytes, so the values are read in the byte order of this machine; memcpy also
    // needs no alignment of the source.
    std::memcpy(values.data(), chunk.data() + kHeaderBytes, kValuesBytes);
    return values;
}

void SetAll(TestHost& host, float normalized) {
    for (int i = 0; i < kParams; ++i)
        host.effect->setParameter(host.effect, i, normalized);
}

// Each test gets a new instance, opened at 44100 Hz with 256-frame blocks, on the module that the
// whole run shares. Process-wide state in the module therefore carries over between tests.
class HostileHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Create(), nullptr);
        host.Start();
    }

    // The leading :: is needed: inside the class this member hides the free function of the same
    // name.
    Bytes Chunk(VstInt32 index) { return ::Chunk(host, index); }

    // Returns the plug-in's answer, which the tests expect to be 1 for a loaded chunk and 0 for a
    // refused one. The cast is needed because the dispatcher takes a plain void pointer.
    VstIntPtr Load(VstInt32 index, const Bytes& bytes, size_t count) {
        return host.Dispatch(effSetChunk, index, static_cast<VstIntPtr>(count),
                             const_cast<uint8_t*>(bytes.data()));
    }

    // A chord across the keyboard, then blocks through the double and the float path.
    bool PlaysFinite(int blocks = 4) {
        // No note-offs follow, so repeated calls keep pressing the same four keys on top of those
        // already held.
        for (int note : {24, 60, 96, 127})
            host.SendMidi(0, 0x90, note, 127);
        return RendersFinite(blocks);
    }

    // Each round renders 256 frames through the double path and the next 256 through the float
    // path, so the default of 4 rounds covers 2048 frames, about 46 ms at 44100 Hz.
    bool RendersFinite(int blocks) {
        bool finite = true;
        std::vector<double> left, right;
        std::vector<float> l(kFrames), r(kFrames);
        float* floats[2] = {l.data(), r.data()};
        for (int block = 0; block < blocks; ++block) {
            host.RenderDouble(kFrames, left, right);
            host.effect->processReplacing(host.effect, nullptr, floats, kFrames);
            // One bad sample makes the result false for good, while the remaining blocks are still
            // rendered so that a later crash is not hidden.
            finite = finite && AllFinite(left) && AllFinite(right) && AllFinite(l) && AllFinite(r);
        }
        return finite;
    }

    // The ends of every parameter's range, from a scratch instance set to 0 and to 1.
    void LearnRanges() {
        // A separate instance keeps the one under test at its own settings while the limits are
        // read.
        TestHost scratch;
        ASSERT_NE(scratch.Create(), nullptr);
        SetAll(scratch, 0.0f);
        // The values must be read before the next SetAll overwrites them. This relies on 0 mapping
        // to the low end of each range and 1 to the high end.
        minimum = PlainValues(scratch);
        SetAll(scratch, 1.0f);
        maximum = PlainValues(scratch);
    }

    TestHost host;
    std::vector<double> minimum, maximum;
};

// One process call as a host might make it.
enum class Path { Double, Replacing, Accumulating };
// None passes a null pointer in place of the output array; FirstNull and SecondNull pass a real
// array with one null entry.
enum class Buffers { Both, None, FirstNull, SecondNull };

struct ProcessCase {
    const char* name;
    Path path;
    Buffers buffers;
    int frames;
    bool renders; // false: nothing may be written
};

// Rows that render use exactly kLargestFrames, because the test looks at the last sample of the
// buffer. Rows that must not write may use any frame count.
const ProcessCase kProcessCases[] = {
    {"double, 4096 frames after announcing 64", Path::Double, Buffers::Both, 4096, true},
    {"replacing, 4096 frames after announcing 64", Path::Replacing, Buffers::Both, 4096, true},
    {"accumulating, 4096 frames after announcing 64", Path::Accumulating, Buffers::Both, 4096,
     true},
    {"double, zero frames", Path::Double, Buffers::Both, 0, false},
    {"replacing, zero frames", Path::Replacing, Buffers::Both, 0, false},
    {"accumulating, negative frames", Path::Accumulating, Buffers::Both, -64, false},
    {"double, negative frames", Path::Double, Buffers::Both, -1, false},
    {"replacing, INT32_MIN frames", Path::Replacing, Buffers::Both,
     std::numeric_limits<int32_t>::min(), false},
    {"double, null output array", Path::Double, Buffers::None, 64, false},
    {"replacing, null output array", Path::Replacing, Buffers::None, 64, false},
    {"accumulating, null output array", Path::Accumulating, Buffers::None, 64, false},
    {"double, first output null", Path::Double, Buffers::FirstNull, 64, false},
    {"replacing, second output null", Path::Replacing, Buffers::SecondNull, 64, false},
    {"accumulating, first output null", Path::Accumulating, Buffers::FirstNull, 64, false},
};

// Size of every output buffer in the test; a row that renders more frames than this would write
// past its end.
constexpr int kLargestFrames = 4096;
// Exactly representable as float and as double, so an untouched sample can be compared with == in
// both.
constexpr float kUntouched = 3.0f;

// Makes the one call a row describes. Both sample types get their pointers prepared, but only the
// pair belonging to the chosen path is passed on.
void Process(AEffect* effect, const ProcessCase& c, std::vector<float>& l, std::vector<float>& r,
             std::vector<double>& dl, std::vector<double>& dr) {
    float* floats[2] = {c.buffers == Buffers::FirstNull ? nullptr : l.data(),
                        c.buffers == Buffers::SecondNull ? nullptr : r.data()};
    double* doubles[2] = {c.buffers == Buffers::FirstNull ? nullptr : dl.data(),
                          c.buffers == Buffers::SecondNull ? nullptr : dr.data()};
    // Kept apart from the two arrays above, since here the array itself is missing and not one of
    // its entries.
    const bool none = c.buffers == Buffers::None;
    switch (c.path) {
    case Path::Double:
        effect->processDoubleReplacing(effect, nullptr, none ? nullptr : doubles, c.frames);
        break;
    case Path::Replacing:
        effect->processReplacing(effect, nullptr, none ? nullptr : floats, c.frames);
        break;
    case Path::Accumulating:
        effect->process(effect, nullptr, none ? nullptr : floats, c.frames);
        break;
    }
}
} // namespace

TEST_F(HostileHost, ProcessCallsOfEveryShape) {
    for (const ProcessCase& c : kProcessCases) {
        SCOPED_TRACE(c.name);
        // Announced again for each row, so the 4096-frame rows exceed the announced size 64 times
        // over.
        host.Dispatch(effSetBlockSize, 0, 64);
        // Without a sounding note the accumulating path would add zeros, and its last sample would
        // still equal the marker.
        host.SendMidi(0, 0x90, 60, 100);
        std::vector<float> l(kLargestFrames, kUntouched), r(kLargestFrames, kUntouched);
        std::vector<double> dl(kLargestFrames, kUntouched), dr(kLargestFrames, kUntouched);
        Process(host.effect, c, l, r, dl, dr);
        const bool doubles = c.path == Path::Double;
        const std::vector<float> untouched(kLargestFrames, kUntouched);
        // A refused call is checked on all four buffers, so a write through the wrong sample type
        // would show as well.
        if (!c.renders) {
            EXPECT_EQ(l, untouched) << "a malformed call writes nothing";
            EXPECT_EQ(r, untouched) << "a malformed call writes nothing";
            EXPECT_EQ(dl, std::vector<double>(kLargestFrames, kUntouched)) << "writes nothing";
            EXPECT_EQ(dr, std::vector<double>(kLargestFrames, kUntouched)) << "writes nothing";
        } else if (doubles) {
            EXPECT_TRUE(AllFinite(dl) && AllFinite(dr)) << "the large block is finite";
            EXPECT_NE(dl[kLargestFrames - 1], kUntouched) << "the whole large block is written";
            EXPECT_EQ(dl, dr) << "both outputs carry the same signal";
        } else {
            // The accumulating row ends up with marker plus signal, and both are finite. Its last
            // sample differs from 3.0 only if the note is non-zero there.
            EXPECT_TRUE(AllFinite(l) && AllFinite(r)) << "the large block is finite";
            EXPECT_NE(l[kLargestFrames - 1], kUntouched) << "the whole large block is written";
            EXPECT_EQ(l, r) << "both outputs carry the same signal";
        }
        // The follow-up uses 256 frames, still four times the announced 64, through both the
        // double and the replacing path.
        EXPECT_TRUE(RendersFinite(1)) << "a normal block still renders afterwards";
    }
}

TEST_F(HostileHost, AnnouncedBlockSizesBeyondReason) {
    // The last two sizes do not fit 32 bits: cut down to an int, the largest 64-bit value becomes
    // -1 and the smallest becomes 0. The value 1 << 30 does fit and tempts a plug-in to reserve
    // memory for it.
    const VstIntPtr sizes[] = {-1,
                               0,
                               VstIntPtr{1} << 30,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<VstIntPtr>::max(),
                               std::numeric_limits<VstIntPtr>::min()};
    for (VstIntPtr size : sizes) {
        host.Dispatch(effSetBlockSize, 0, size);
        EXPECT_TRUE(PlaysFinite(1)) << "block size " << size << ": 256-frame blocks still render";
    }
}

TEST_F(HostileHost, NonFiniteAndOutOfRangeNormalisedValues) {
    LearnRanges();
    // The program chunk holds all the plain values, so comparing its bytes catches a change in any
    // parameter, however small.
    Bytes before = Chunk(1);
    // NaN needs its own case because comparisons with it are false, so a plain clamp can let it
    // through.
    for (float value : {kNaN, kInf, -kInf}) {
        for (int i = 0; i < kParams; ++i)
            host.effect->setParameter(host.effect, i, value);
        EXPECT_EQ(Chunk(1), before) << value << " to every parameter changes nothing";
        EXPECT_TRUE(PlaysFinite(1)) << "the output stays finite after " << value;
    }
    for (float value : {-1.0f, 2.0f, 1e30f, -1e30f}) {
        for (int i = 0; i < kParams; ++i) {
            host.effect->setParameter(host.effect, i, value);
            // The check below is written as two positive comparisons joined by &&, so a NaN read
            // back fails it too.
            float back = host.effect->getParameter(host.effect, i);
            EXPECT_TRUE(back >= 0.0f && back <= 1.0f)
                << "parameter " << i << " set to " << value << " reads back within [0, 1]";
            EXPECT_TRUE(PlaysFinite(1)) << "parameter " << i << " at " << value << ": finite";
        }
        // Parameters are not reset one by one, so during the loop above the extremes pile up:
        // after index 5, parameters 0 to 5 are at the limit. Here all 38 are, and more blocks are
        // played.
        EXPECT_TRUE(PlaysFinite(8)) << "every parameter at " << value << ": finite";
        // Back to the middle, so the next value starts from ordinary settings and not from the
        // last extreme.
        SetAll(host, 0.5f);
    }
}

TEST(HostileSampleRates, ImpossibleRatesAreIgnored) {
    auto render = [](bool sendBadRate, float rate) {
        // A private module copy for each render starts the drift generator afresh; with the shared
        // module, two renders could differ even at the same rate.
        FreshModule fresh;
        // Declared after the module, so it is destroyed first: the instance is closed while its
        // code is still loaded.
        TestHost host(fresh.Module());
        host.Create();
        host.Start(48000.0f);
        // Sent after start-up, with processing already on, so a valid 48 kHz rate is in place to
        // be kept.
        if (sendBadRate) host.Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        host.SendMidi(0, 0x90, 69, 100);
        std::vector<double> left, right;
        host.RenderDouble(1024, left, right);
        return left;
    };
    // The rate argument is unused here, because no second rate is sent.
    const std::vector<double> reference = render(false, 0.0f);
    // The list mixes non-finite, zero and negative rates with positive ones that are far too low.
    // Negative zero equals zero in a comparison, but dividing by it gives negative infinity.
    for (float rate : {kNaN, kInf, -kInf, 0.0f, -0.0f, -44100.0f, 1e-9f, 999.0f}) {
        std::vector<double> rendered = render(true, rate);
        EXPECT_TRUE(AllFinite(rendered)) << "rate " << rate << ": finite";
        // The samples are compared exactly, not within a tolerance: even a slightly different rate
        // would move the waveform.
        EXPECT_EQ(rendered, reference) << "rate " << rate << " is ignored: 48 kHz stays";
    }
}

TEST_F(HostileHost, ProgramNumbersOutOfRange) {
    // Starting from a program other than 0 makes a fallback to the first program visible.
    host.Dispatch(effSetProgram, 0, 4);
    Bytes bank = Chunk(0);
    // Valid numbers run from 0 to 127, so -1 and 128 are the nearest values outside on either
    // side.
    const VstIntPtr programs[] = {-1,
                                  kPrograms,
                                  1000,
                                  std::numeric_limits<int32_t>::max(),
                                  (VstIntPtr{1} << 32) + 4,
                                  std::numeric_limits<VstIntPtr>::max(),
                                  std::numeric_limits<VstIntPtr>::min()};
    for (VstIntPtr program : programs) {
        EXPECT_EQ(host.Dispatch(effSetProgram, 0, program), 0);
        // Asked after each attempt, so the number named in the message is the one that moved the
        // selection.
        EXPECT_EQ(host.Dispatch(effGetProgram), 4) << "program " << program << " is refused";
        EXPECT_EQ(Chunk(0), bank) << "program " << program << " changes no program";
    }
    EXPECT_TRUE(PlaysFinite());
}

TEST_F(HostileHost, ChunkSizesThatCannotBeReal) {
    Bytes program = Chunk(1);
    Bytes bank = Chunk(0);
    // A program chunk has 312 bytes, so -312 is its real size with the sign turned. One more than
    // the 32-bit maximum becomes negative when cut to an int, and 1 << 40 becomes 0.
    const VstIntPtr sizes[] = {-1, -312, std::numeric_limits<VstIntPtr>::min(),
                               VstIntPtr{std::numeric_limits<int32_t>::max()} + 1,
                               VstIntPtr{1} << 40};
    // Bank and program loading are both tried, as each has its own size to check.
    for (VstInt32 index : {0, 1}) {
        for (VstIntPtr size : sizes) {
            // Just 312 bytes lie behind this pointer whatever size is claimed, so the refusal has
            // to come from the size alone, before any byte is read.
            EXPECT_EQ(host.Dispatch(effSetChunk, index, size, program.data()), 0)
                << "size " << size << " is refused";
            EXPECT_EQ(Chunk(0), bank) << "size " << size << " leaves every program alone";
            EXPECT_EQ(Chunk(1), program) << "size " << size << " leaves the parameters alone";
        }
    }
}

namespace {
// Loads every cut of `bank` from `first` on in steps of `stride` into a fresh instance of its
// own; returns what went wrong, empty when every cut failed cleanly and left values in range.
std::vector<std::string> LoadCuts(const Bytes& bank, size_t first, size_t stride,
                                  const std::vector<double>& minimum,
                                  const std::vector<double>& maximum) {
    std::vector<std::string> faults;
    // One instance takes all the cuts of this call in turn, so each load starts from whatever the
    // previous one left behind.
    TestHost host;
    if (!host.Create()) return {"no instance"};
    host.Start();
    // Stops after the first cut with a fault, since later ones would start from the damaged state.
    // The whole bank is never loaded here, because count stays below its size.
    for (size_t count = first; count < bank.size() && faults.empty(); count += stride) {
        const std::string at = "bank cut at byte " + std::to_string(count);
        // The copy holds exactly count bytes, so a read past the cut leaves the vector and a
        // memory checker can see it.
        Bytes cut(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(count));
        if (host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(count), cut.data()) != 0)
            faults.push_back(at + " was reported as loaded");
        std::vector<double> values = PlainValues(host);
        // The negated form of the test also catches NaN, which is what PlainValues returns when
        // the program chunk has the wrong size.
        for (size_t i = 0; i < static_cast<size_t>(kParams); ++i) {
            if (!(values[i] >= minimum[i] && values[i] <= maximum[i]))
                faults.push_back(at + ": parameter " + std::to_string(i) + " out of range");
        }
    }
    return faults;
}
} // namespace

TEST_F(HostileHost, BankTruncatedAtEveryBytePosition) {
    // Must run before the threads start, because they read the limits by reference.
    LearnRanges();
    host.Dispatch(effSetProgram, 0, 7);
    const Bytes bank = Chunk(0);
    // An empty or header-only bank would leave almost nothing to cut, and the test would pass
    // without testing.
    ASSERT_GT(bank.size(), kHeaderBytes);
    // Some 40000 loads: spread over threads, each with an instance of its own.
    const size_t workers = std::max(2u, std::thread::hardware_concurrency());
    // Each worker assigns its own slot and the vector is not resized after this, so no lock is
    // needed.
    std::vector<std::vector<std::string>> faults(workers);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        // The worker number is captured by value because the loop goes on changing it; the rest is
        // shared by reference and must outlive the threads.
        threads.emplace_back([&, w] { faults[w] = LoadCuts(bank, w, workers, minimum, maximum); });
    }
    // Joining comes before the results are read, and before the vectors the threads refer to go
    // out of scope.
    for (std::thread& thread : threads)
        thread.join();
    // Failures are reported here, on the test's own thread. The message is built only when the
    // check fails, so front() is not called on an empty list.
    for (const std::vector<std::string>& found : faults)
        EXPECT_TRUE(found.empty()) << found.front();
    // The workers used instances of their own, so the half bank is loaded here to put the
    // fixture's instance into the same broken state and then show that it recovers.
    Bytes cut(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(bank.size() / 2));
    EXPECT_EQ(Load(0, cut, cut.size()), 0) << "a bank cut in the middle fails";
    EXPECT_TRUE(PlaysFinite()) << "what a cut bank leaves plays finite";
    EXPECT_EQ(Load(0, bank, bank.size()), 1) << "the whole bank loads again";
    EXPECT_EQ(Chunk(0), bank) << "and every program, name and value is back";
}

namespace {
// A bank of 128 records, each with flag 1 and the given values block.
Bytes BankWithNames(const std::vector<std::string>& names, const Bytes& values) {
    // These eight bytes are the header that NamesOf skips as kHeaderBytes; the records follow
    // directly.
    Bytes bank = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    for (int slot = 0; slot < kPrograms; ++slot) {
        // A short list is repeated to fill the bank: with 46 names, slot 46 gets the first one
        // again. The list must not be empty, or the modulo would divide by zero.
        const std::string& name = names[static_cast<size_t>(slot) % names.size()];
        // Each record is a 4-byte length in this machine's byte order, the name without a
        // terminator, a flag byte and the values. An empty name makes 4 + 1 + 304 = 309 bytes, so
        // 128 of them with the header give 39560.
        int32_t length = static_cast<int32_t>(name.size());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&length);
        bank.insert(bank.end(), bytes, bytes + 4);
        bank.insert(bank.end(), name.begin(), name.end());
        bank.push_back(1);
        bank.insert(bank.end(), values.begin(), values.end());
    }
    return bank;
}

// The names of a bank, read back from the record lengths.
std::vector<std::string> NamesOf(const Bytes& bank) {
    std::vector<std::string> names;
    size_t pos = kHeaderBytes;
    // Stops after 128 names, or sooner when fewer than four bytes are left for a length. The
    // lengths are followed as stored, so the bank has to be complete.
    while (pos + 4 <= bank.size() && names.size() < kPrograms) {
        int32_t length = 0;
        std::memcpy(&length, bank.data() + pos, 4);
        pos += 4;
        names.emplace_back(reinterpret_cast<const char*>(bank.data() + pos), length);
        pos += static_cast<size_t>(length);
        // A non-zero flag means a values block follows, so 305 bytes are skipped; with flag 0 the
        // record ends after the flag byte.
        pos += bank[pos] ? 1 + kValuesBytes : 1;
    }
    return names;
}

// Letters run from a to z and start over, so a shorter name is a prefix of a longer one and a cut
// can be compared with substr.
std::string NameOfLength(size_t length) {
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name.push_back(static_cast<char>('a' + i % 26));
    return name;
}
} // namespace

TEST_F(HostileHost, BankNamesOfEveryLengthUpTo300AreCutTo255) {
    Bytes program = Chunk(1);
    // The values are taken from a real program chunk without its header, so the names are the only
    // unusual part of the banks built here.
    const Bytes values(program.begin() + kHeaderBytes, program.end());
    // Lengths 0 to 300 give 301 names; the one with the two-byte character makes 302.
    std::vector<std::string> names;
    for (size_t length = 0; length <= 300; ++length)
        names.push_back(NameOfLength(length));
    // A two-byte character across the limit is left out whole rather than split.
    names.push_back(NameOfLength(254) + "\xC3\xA9" + "tail");
    // A bank holds 128 names, so 302 need three rounds, starting at 0, 128 and 256; the last round
    // has 46 names.
    for (size_t first = 0; first < names.size(); first += kPrograms) {
        std::vector<std::string> part(
            names.begin() + static_cast<std::ptrdiff_t>(first),
            names.begin() + static_cast<std::ptrdiff_t>(std::min(first + kPrograms, names.size())));
        Bytes bank = BankWithNames(part, values);
        ASSERT_EQ(Load(0, bank, bank.size()), 1) << "a bank with long names loads";
        // The names are read from the saved bank, not asked for one by one, because the name calls
        // give the host a shortened text.
        std::vector<std::string> stored = NamesOf(Chunk(0));
        // An assertion, because the loop below indexes stored by slot.
        ASSERT_EQ(stored.size(), size_t{kPrograms});
        for (int slot = 0; slot < kPrograms; ++slot) {
            // Uses the same modulo as BankWithNames, so each slot is compared with the name that
            // was written to it.
            const std::string& given = part[static_cast<size_t>(slot) % part.size()];
            std::string expected = given.substr(0, 255);
            // The special name has 260 bytes, with its two-byte character at offsets 254 and 255.
            // A plain cut at 255 would keep half of it, so 254 bytes are expected.
            if (given.size() > 255 && given.compare(254, 2, "\xC3\xA9") == 0)
                expected = given.substr(0, 254);
            EXPECT_EQ(stored[static_cast<size_t>(slot)], expected)
                << "a name of " << given.size() << " bytes";
        }
        // One buffer serves all 128 calls. The canary is never refreshed, so a single overrun by
        // any of them is still visible at the end.
        GuardedText text(24);
        for (int slot = 0; slot < kPrograms; ++slot)
            host.Dispatch(effGetProgramNameIndexed, slot, 0, text.Data());
        EXPECT_TRUE(text.CanaryIntact()) << "hosts get at most 24 bytes of any name";
    }
}

TEST_F(HostileHost, ProgramNameOf1000Characters) {
    std::string name = NameOfLength(1000);
    // The dispatcher takes a writable pointer, hence &name[0] instead of c_str().
    EXPECT_EQ(host.Dispatch(effSetProgramName, 0, 0, &name[0]), 0);
    GuardedText text(24);
    host.Dispatch(effGetProgramName, 0, 0, text.Data());
    EXPECT_TRUE(text.CanaryIntact()) << "the name comes back within 24 bytes";
    // The 24 bytes include the terminator, which leaves 23 for the text.
    EXPECT_EQ(text.Text(), name.substr(0, 23)) << "cut, terminated";
    // The bank shows the stored name at its full 255 characters, so the 23-character cut belongs
    // to the answer given to the host and not to the slot.
    EXPECT_EQ(NamesOf(Chunk(0))[0], name.substr(0, 255)) << "the slot keeps 255 characters";
}

TEST(HostileHostLifecycle, CloseRightAfterCreationAndEditorWithoutWindow) {
    for (int round = 0; round < 3; ++round) {
        TestHost host;
        ASSERT_NE(host.Create(), nullptr);
        // Closed without effOpen ever being sent. Close clears the pointer, so the destructor that
        // follows does not send effClose again.
        host.Close();
    }
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window: no editor";
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, nullptr), 0) << "asked again: still none";
    // Closing is sent although no editor was opened; the start-up and render after it show that
    // the instance survived.
    host.Dispatch(effEditClose);
    host.Start();
    host.SendMidi(0, 0x90, 60, 100);
    std::vector<double> left, right;
    host.RenderDouble(kFrames, left, right);
    EXPECT_TRUE(AllFinite(left)) << "the instance plays on";
    host.Close();
}

TEST_F(HostileHost, EveryStatusByteWithRandomData) {
    // A fixed seed, so the status and mode named in a failure can be reached again with the same
    // data.
    std::mt19937 random(1234);
    for (float mode : {0.0f, 0.5f, 1.0f}) { // poly, mono, legato
        host.effect->setParameter(host.effect, kVoiceMode, mode);
        // Covers all 256 values, including those below 0x80, which are data bytes and not a valid
        // status, and the system messages from 0xF0 on.
        for (int status = 0; status < 256; ++status) {
            for (int event = 0; event < 4; ++event) {
                // Offsets run from -20 to 279, so some lie before the block and some past its 256
                // frames. Data bytes go up to 255, although MIDI allows 127.
                host.SendMidi(static_cast<int>(random() % 300) - 20, status,
                              static_cast<int>(random() % 256), static_cast<int>(random() % 256));
            }
            // An assertion stops at the first failure; a voice that has gone non-finite would
            // otherwise fail for each status that follows.
            ASSERT_TRUE(RendersFinite(1)) << "status " << status << " in mode " << mode;
        }
    }
    EXPECT_TRUE(PlaysFinite());
}

TEST_F(HostileHost, FullFmDepthOnATriangleAtTheTopOfTheKeyboard) {
    // Triangle, FM on oscillator 1 at full depth, fast modulation attack: far past the rate.
    const struct {
        int index;
        float value;
    } settings[] = {{0, 0.2f},  {9, 0.5f},  {10, 1.0f}, {11, 1.0f},
                    {29, 1.0f}, {31, 1.0f}, {21, 0.0f}, {35, 0.0f}};
    // The settings go in before the chord is played, so the notes start with full modulation.
    for (const auto& setting : settings)
        host.effect->setParameter(host.effect, setting.index, setting.value);
    // The chord includes note 127, the highest in MIDI. Each of the 200 rounds renders 256 frames
    // twice, 102400 in all, which gives a slowly growing value time to overflow.
    EXPECT_TRUE(PlaysFinite(200)) << "a second of the highest notes stays finite";
}

// clap.state: the VST bank's bytes then the program number, through streams that move few
// bytes per call; streams that do not hold such a state are refused with nothing changed.
#include "ClapInstance.h"
#include "ParamId.h"
#include "VstReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// A host's stream: at most `piece` bytes per call, an error after `failAt` bytes.
struct Stream {
    // What Read hands out, or what Write has collected.
    std::vector<uint8_t> bytes;
    size_t position = 0;
    // SIZE_MAX stands for no limit, here and in failAt.
    size_t piece = SIZE_MAX;
    // Tested when a call begins, so the call that crosses the limit still moves its bytes and the
    // one after it fails.
    size_t failAt = SIZE_MAX;
    // Both tables carry this object's address, so a copy of a Stream would still move the bytes of
    // the original.
    clap_istream in = {this, &Stream::Read};
    clap_ostream out = {this, &Stream::Write};

    // Returns the bytes read, 0 at the end of the stream and -1 for an error, which is how a CLAP
    // host's stream answers.
    static int64_t CLAPCALL Read(const clap_istream* stream, void* buffer, uint64_t size) {
        auto* self = static_cast<Stream*>(stream->ctx);
        if (self->position >= self->failAt) return -1;
        // The smallest of what is asked for, the piece and what is left: 12 bytes in pieces of 5
        // come as 5, 5, 2 and then 0.
        const size_t count =
            std::min({static_cast<size_t>(size), self->piece, self->bytes.size() - self->position});
        // An empty vector may give a null pointer, which memcpy must not get even for no bytes.
        if (count > 0) std::memcpy(buffer, self->bytes.data() + self->position, count);
        self->position += count;
        return static_cast<int64_t>(count);
    }
    // May take less than it is offered and reports how much, so the plug-in has to call again with
    // the rest.
    static int64_t CLAPCALL Write(const clap_ostream* stream, const void* buffer, uint64_t size) {
        auto* self = static_cast<Stream*>(stream->ctx);
        if (self->bytes.size() >= self->failAt) return -1;
        const size_t count = std::min(static_cast<size_t>(size), self->piece);
        const auto* from = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), from, from + count);
        return static_cast<int64_t>(count);
    }
};

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Ready()) << module.Error();
        ASSERT_NE(host.Create(module), nullptr);
        state = host.Extension<clap_plugin_state>(CLAP_EXT_STATE);
        ASSERT_NE(state, nullptr);
    }
    // The state table was fetched from the fixture's host but is used for other instances too; its
    // functions take the plug-in as an argument.
    std::vector<uint8_t> Save(ClapHost& from, size_t piece = SIZE_MAX) {
        Stream stream;
        stream.piece = piece;
        EXPECT_TRUE(state->save(from.plugin, &stream.out));
        return stream.bytes;
    }
    bool Load(ClapHost& into, const std::vector<uint8_t>& bytes, size_t piece = SIZE_MAX,
              size_t failAt = SIZE_MAX) {
        Stream stream;
        stream.bytes = bytes;
        stream.piece = piece;
        stream.failAt = failAt;
        return state->load(into.plugin, &stream.in);
    }
    // The same edits on both faces: plain values a VST host's floats give exactly.
    void Edit(VstReference& vst) {
        // Only the fixture's host gets these edits, so instances the tests create later keep their
        // defaults.
        const struct {
            int param;
            float normalized;
        } edits[] = {{kFilterEnabled, 1.0f},
                     {kFilterCutoff, 0.25f},
                     {kOsc2Waveform, 0.2f},
                     {kMasterVolume, 0.75f},
                     {kFmMode, 1.0f}};
        EventList events;
        for (const auto& e : edits) {
            vst.SetNormalized(e.param, e.normalized);
            // The CLAP side takes plain values, so the VST side's 0.25 for the cutoff, on its
            // range of 20 to 8000, is sent as 20 + 7980 * 0.25 = 2015.
            events.Param(0, static_cast<clap_id>(e.param), PlainFor(host, e.param, e.normalized));
        }
        host.Flush(&events, nullptr);
    }
    ClapModule module;
    ClapHost host;
    const clap_plugin_state* state = nullptr;
};

TEST_F(StateTest, IsTheVstBankThenTheProgramNumber) {
    VstReference vst;
    ASSERT_TRUE(vst.Ready());
    Edit(vst);
    const std::vector<uint8_t> saved = Save(host);
    // Taken from the VST side after the same edits, so the match covers changed values and not
    // only defaults.
    std::vector<uint8_t> expected = vst.Bank();
    ASSERT_FALSE(expected.empty());
    const uint8_t program[4] = {0, 0, 0, 0}; // program 0, 32-bit little-endian
    expected.insert(expected.end(), program, program + 4);
    EXPECT_EQ(saved, expected) << "the bank chunk's bytes, then the current program";
}

TEST_F(StateTest, RoundTripsThroughStreamsThatMoveAFewBytesPerCall) {
    VstReference vst;
    Edit(vst);
    // Seven bytes a call forces the plug-in to go on after short writes; the same state saved
    // without a limit is the yardstick.
    const std::vector<uint8_t> saved = Save(host, 7);
    EXPECT_EQ(saved, Save(host)) << "a stream taking 7 bytes a call gets the same bytes";

    // A second instance that still has its defaults, so the edited values can only have come from
    // the loaded state.
    ClapHost other;
    ASSERT_NE(other.Create(module), nullptr);
    ASSERT_TRUE(Load(other, saved, 5)) << "a stream giving 5 bytes a call is read whole";
    // Exactly one: the load is announced once as a whole, not once per parameter.
    EXPECT_EQ(other.valueRescans, 1) << "the host is told to read the values again";
    for (clap_id id = 0; id < static_cast<clap_id>(kParamCount); ++id)
        EXPECT_EQ(other.Value(id), host.Value(id)) << "parameter " << id << " comes back";
    EXPECT_EQ(Save(other), saved) << "and the state saves to the same bytes";
    EXPECT_EQ(other.wrongThreadCalls, 0);
}

TEST_F(StateTest, BadStreamsAreRefusedWithThePlugInUnchanged) {
    VstReference vst;
    Edit(vst);
    // Saved after the edits, so it differs from the fresh instance's state, and a load that
    // applied part of it before refusing would show.
    const std::vector<uint8_t> good = Save(host);
    std::vector<uint8_t> otherProgram = good;
    // The program number is the last four bytes, low byte first, so this changes it from 0 to 128.
    otherProgram[otherProgram.size() - 4] = 128; // no program 128
    std::vector<uint8_t> longer = good;
    // The state before this byte is complete, so the plug-in can only notice by reading on past
    // it.
    longer.push_back(0);
    ClapHost fresh;
    ASSERT_NE(fresh.Create(module), nullptr);
    const std::vector<uint8_t> before = Save(fresh);
    struct Case {
        std::vector<uint8_t> bytes;
        size_t failAt;
        const char* why;
    };
    const Case cases[] = {
        {{}, SIZE_MAX, "an empty stream"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 10), SIZE_MAX, "ten bytes"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), SIZE_MAX, "one byte short"},
        {std::vector<uint8_t>(65536, 'A'), SIZE_MAX, "64 KB of 'A'"},
        {otherProgram, SIZE_MAX, "a program beyond the bank"},
        {longer, SIZE_MAX, "a byte beyond the state"},
        {good, 100, "a read error after 100 bytes"},
        {std::vector<uint8_t>(17u << 20, 0), SIZE_MAX, "a stream beyond any state"},
    };
    for (const Case& c : cases) {
        // A read moves up to 4096 bytes, and failAt is tested before the move. In the error case
        // the plug-in therefore gets data first, and the error comes on a later read, once at
        // least 100 bytes are out.
        EXPECT_FALSE(Load(fresh, c.bytes, 4096, c.failAt)) << c.why << " is refused";
        // The same instance goes through all the cases, so it is compared after each one and a
        // change is blamed on the right stream.
        EXPECT_EQ(Save(fresh), before) << c.why << " changes nothing";
    }
    EXPECT_EQ(fresh.valueRescans, 0) << "no refused load asks the host to read values again";

    // With 16 bytes taken per call, four writes fill the 64 bytes and the fifth returns -1.
    Stream failing;
    failing.piece = 16;
    failing.failAt = 64;
    EXPECT_FALSE(state->save(host.plugin, &failing.out)) << "a write error fails the save";
}
} // namespace

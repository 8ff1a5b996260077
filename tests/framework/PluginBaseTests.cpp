// Channel records from the channel-IO text, connections, scratch buffers and base hook bodies.
#include "MidiMessage.h"
#include "ParamId.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Exercises the plug-in base through TestPlugin, which logs hook and host calls in its events
// list. The channel tests go from the channel-IO text to pairs and output records, then to the
// scratch buffers that stand behind unconnected outputs. The render and hook tests check what the
// base does itself, such as copying inputs, turning every negative key into -1 and passing MIDI
// on. Buffers and texts are filled with other content beforehand, so that a missing write shows.
TEST(Channels, ChannelIOTextGivesPairsAndRecords) {
    const struct {
        // The channel counts are the largest found over all pairs, not those of the first: "0-1
        // 0-2" gives 0 inputs and 2 outputs. In "x-3" the unreadable first number also loses the
        // second, so the pair is 0-0 and not 0-3.
        const char* text;
        std::vector<std::pair<int, int>> pairs;
        int inputs;
        int outputs;
        bool monoInput;
    } cases[] = {
        {"0-1 0-2", {{0, 1}, {0, 2}}, 0, 2, false},
        {"1-1 0-2", {{1, 1}, {0, 2}}, 1, 2, true},
        {"2-2", {{2, 2}}, 2, 2, false},
        {"x-3 4-y", {{0, 0}, {4, 0}}, 4, 0, false}, // an unreadable number counts as 0
        {"", {}, 0, 0, false},
    };
    for (const auto& c : cases) {
        TestPlugin plugin(c.text, false);
        std::vector<std::pair<int, int>> pairs;
        for (const ChannelIOPair& pair : plugin.ChannelIOPairs()) {
            pairs.emplace_back(pair.inputs, pair.outputs);
        }
        EXPECT_EQ(pairs, c.pairs) << "\"" << c.text << "\": the pairs in order";
        EXPECT_EQ(plugin.InputCount(), c.inputs) << "\"" << c.text << "\": input channels";
        EXPECT_EQ(plugin.OutputCount(), c.outputs) << "\"" << c.text << "\": output channels";
        // The -1 stands for any number of outputs, so the answer depends only on whether some pair
        // has exactly one input; "2-2" therefore gives false.
        EXPECT_EQ(plugin.LegalIO(1, -1), c.monoInput)
            << "\"" << c.text << "\": one input with any outputs is legal";
        for (int i = 0; i < plugin.OutputCount(); ++i) {
            EXPECT_FALSE(plugin.Output(i).connected) << "outputs start unconnected";
            // The record has to address the entry in the plug-in's own pointer array, because
            // connecting and resizing redirect an output through that entry.
            EXPECT_EQ(plugin.Output(i).pointerSlot, &plugin.OutputPointers()[i])
                << "output " << i << " addresses its own entry";
        }
    }
}

TEST(Channels, ScratchBuffersFollowTheBlockSize) {
    TestPlugin plugin;
    EXPECT_EQ(plugin.MaxBlockFrames(), 0) << "no block size before the wrapper sets one";
    plugin.SetMaxBlockFrames(1024);
    plugin.SetOutputConnections(0, 2, true);
    // The ranges of the two calls overlap at output 1, where the later call wins; output 0 lies
    // outside the second range and keeps its state.
    plugin.SetOutputConnections(1, 5, false);
    EXPECT_TRUE(plugin.Output(0).connected) << "output 0 stays connected";
    EXPECT_FALSE(plugin.Output(1).connected) << "output 1 was disconnected";
    EXPECT_EQ(plugin.Output(1).scratch, std::vector<double>(1024, 0.0)) << "1024 zeroes";
    EXPECT_EQ(plugin.OutputPointers()[1], plugin.Output(1).scratch.data())
        << "an unconnected output renders into its scratch buffer";

    // A mark that zeroing would erase, which shows whether the buffer was touched.
    plugin.Output(1).scratch[3] = 7.0;
    plugin.SetMaxBlockFrames(1024);
    EXPECT_EQ(plugin.Output(1).scratch[3], 7.0) << "the same size leaves the buffers alone";

    // Growing a vector may move its storage, so the output's entry must be set again; the old
    // address would point to freed memory. The mark from before must also be gone, as the whole
    // buffer is zeroed.
    plugin.SetMaxBlockFrames(4096);
    EXPECT_EQ(plugin.MaxBlockFrames(), 4096) << "the new size is kept";
    EXPECT_EQ(plugin.Output(1).scratch, std::vector<double>(4096, 0.0)) << "resized and zeroed";
    EXPECT_EQ(plugin.OutputPointers()[1], plugin.Output(1).scratch.data())
        << "the entry follows the buffer to its new storage";

    plugin.SetMaxBlockFrames(-1);
    EXPECT_EQ(plugin.MaxBlockFrames(), 4096) << "a negative block size is ignored";
}

TEST(Channels, BaseRenderCopiesInputsAndZeroesTheRest) {
    TestPlugin plugin("1-1 0-2", false);
    double in[4] = {1, 2, 3, 4};
    // Prefilled with 9 so that an output the base skips cannot pass as zeroed.
    double out0[4] = {9, 9, 9, 9};
    double out1[4] = {9, 9, 9, 9};
    // Only one input pointer exists, matching the single input channel of "1-1", so rendering must
    // not look for an input for output 1.
    double* inputs[] = {in};
    double* outputs[] = {out0, out1};
    plugin.RenderBlock(inputs, outputs, 4);
    EXPECT_EQ(std::vector<double>(out0, out0 + 4), std::vector<double>(in, in + 4))
        << "output 0 copies input 0";
    EXPECT_EQ(std::vector<double>(out1, out1 + 4), std::vector<double>(4, 0.0))
        << "output 1 has no input and is zeroed";
}

TEST(BaseHooks, ChokeReachesTheProductForKeysAndForEveryKey) {
    TestPlugin plugin;
    const int keys[] = {0, 60, 127, -1, -7, 128};
    for (int key : keys)
        plugin.ChokeNote(key);
    // Six calls leave five events because 128 is dropped. The check is fatal since the loop below
    // indexes the list.
    ASSERT_EQ(plugin.events.size(), 5u) << "a key above 127 is no key and chokes nothing";
    const int expected[] = {0, 60, 127, -1, -1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(plugin.events[i].kind, 'C') << "each choke reaches the product's hook";
        EXPECT_EQ(plugin.events[i].index, expected[i]) << "every negative key stands for all keys";
    }
}

TEST(BaseHooks, DefaultBodies) {
    TestPlugin plugin;
    MidiMessage message;
    message.status = 0x90;
    plugin.QueueMidi(&message);
    ASSERT_EQ(plugin.events.size(), 1u) << "one message went to the host";
    EXPECT_EQ(plugin.events[0].kind, 'M') << "the base passes MIDI on to the host";
    EXPECT_EQ(plugin.events[0].index, 0x90) << "the message's status reached the host";

    char name[8] = "old";
    EXPECT_FALSE(plugin.MidiNoteName(60, name)) << "the base has no note names";
    EXPECT_STREQ(name, "") << "and writes an empty text";

    std::vector<double> values = plugin.Values();
    // The extra leading entry shifts every parameter by one. The second argument, 1, says where
    // the values begin, so the 123.0 must be skipped.
    values.insert(values.begin(), 123.0);
    EXPECT_TRUE(plugin.ParamsMatchValues(values.data(), 1)) << "the current values match";
    values[1 + kFilterCutoff] += 0.001; // the cutoff, after the leading entry
    EXPECT_FALSE(plugin.ParamsMatchValues(values.data(), 1)) << "a value off by 0.001 does not";
}

// A concrete plug-in for the framework tests: the product's tables, with host calls recorded.
#pragma once

#include "IPluginBase.h"

#include <vector>

// One call the plug-in made on its hooks or its host, in the order made.
struct PluginEvent {
    char kind; // 'P' ParamChanged, 'A' HostAutomate, 'M' SendMidiToHost, 'C' ChokeNoteState
    int index;
    double value;
};

class TestPlugin : public IPluginBase {
public:
    // Builds the product's parameters and, with withPrograms, "Init", the factory programs and
    // "Empty" in the rest, in the product's construction order.
    explicit TestPlugin(const char* channelIO = "0-1 0-2", bool withPrograms = true);

    void ParamChanged(int index) override;
    void HostEditBegin(int) override {}
    void HostAutomate(int index, double normalized) override;
    void HostEditEnd(int) override {}
    void HostRefreshDisplay() override {}
    int HostSamplePosition() override { return 0; }
    double HostTempo() override { return 0.0; }
    void HostTimeSignature(int* numerator, int* denominator) override;
    void HostTimeInfo(TimeInfo*) override {}
    void EditorSizeChanged(int, int) override {}
    bool SendMidiToHost(const MidiMessage* message) override;
    void ChokeNoteState(int note) override { events.push_back({'C', note, 0.0}); }

    // Indices of the recorded ParamChanged calls, in call order.
    std::vector<int> ChangedIndices() const;
    std::vector<double> Values() const;
    void SetValues(const std::vector<double>& values); // clamped, without ParamChanged

    const std::vector<ChannelIOPair>& ChannelIOPairs() const { return channelIOPairs; }
    const InputChannel& Input(int i) const { return inputChannels[static_cast<size_t>(i)]; }
    const OutputChannel& Output(int i) const { return outputChannels[static_cast<size_t>(i)]; }
    OutputChannel& Output(int i) { return outputChannels[static_cast<size_t>(i)]; }
    double** InputPointers() { return inputPointers.data(); }
    double** OutputPointers() { return outputPointers.data(); }
    int MaxBlockFrames() const { return maxBlockFrames; }

    std::vector<PluginEvent> events;
};

// The product's identity; channelIO replaced by the given text.
PluginIdentity TestIdentity(const char* channelIO);

// The framework tests' plug-in: real tables, recorded hooks, inert host queries.
#include "TestPlugin.h"

#include "FactoryPresets.h"
#include "MidiMessage.h"
#include "ParamId.h"
#include "ParameterTable.h"

// Supplies a plug-in that tests can inspect: the constructor builds parameters and programs, the
// overridden hooks append to events, and the accessors turn that log and the parameters into plain
// vectors for comparison. The log is never cleared here, so a test clears it before the calls it
// wants to observe.
PluginIdentity TestIdentity(const char* channelIO) {
    constexpr int32_t kUniqueId = ('K' << 24) | ('v' << 16) | ('Q' << 8) | 'r';
    return {"Kolvane", "",          "Dervani", kUniqueId, 0x00010000,
            channelIO, kParamCount, 128,       true,      true};
}

TestPlugin::TestPlugin(const char* channelIO, bool withPrograms)
    : IPluginBase(TestIdentity(channelIO)) {
    // Parameters come first because a program takes the current value of each parameter it leaves
    // unset. The fillers come last, since definitions take the first free slot.
    DefineParameters(*this);
    if (withPrograms) {
        DefineFactoryPresets(*this);
        FillEmptyPresets("Empty", 128);
    }
}

void TestPlugin::ParamChanged(int index) {
    events.push_back({'P', index, 0.0});
    IPluginBase::ParamChanged(index);
}

void TestPlugin::HostAutomate(int index, double normalized) {
    events.push_back({'A', index, normalized});
}

void TestPlugin::HostTimeSignature(int* numerator, int* denominator) {
    *numerator = 0;
    *denominator = 0;
}

bool TestPlugin::SendMidiToHost(const MidiMessage* message) {
    // The status travels in the index field, with -1 standing for a null message.
    events.push_back({'M', message ? message->status : -1, 0.0});
    return true;
}

std::vector<int> TestPlugin::ChangedIndices() const {
    std::vector<int> indices;
    for (const PluginEvent& event : events) {
        if (event.kind == 'P') indices.push_back(event.index);
    }
    return indices;
}

std::vector<double> TestPlugin::Values() const {
    std::vector<double> values;
    for (int i = 0; i < ParamCount(); ++i)
        values.push_back(Param(i)->Value());
    return values;
}

void TestPlugin::SetValues(const std::vector<double>& values) {
    // Stops at the shorter of the two: a short list leaves the remaining parameters as they are,
    // and surplus values are ignored.
    for (int i = 0; i < ParamCount() && i < static_cast<int>(values.size()); ++i) {
        Param(i)->SetClamped(values[static_cast<size_t>(i)]);
    }
}

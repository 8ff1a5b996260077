// Fuzz target: effProcessEvents with arbitrary MIDI and SysEx event lists between blocks.
#include "FuzzHost.h"
#include "HostRecords.h"
#include "ParamId.h"

#include <cstdint>

namespace {
constexpr VstInt32 kVoiceModeParam = kVoiceMode;
constexpr int kMaxBlocks = 8;
constexpr int kMaxEventsPerList = 64;
} // namespace

// First byte: voice mode (poly, mono, legato); then one event list per block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzHost host;
    host.effect->setParameter(host.effect, kVoiceModeParam, (input.Byte() % 3) * 0.5f);
    for (int block = 0; block < kMaxBlocks && input.Remaining() > 0; ++block) {
        FuzzEventList list(input, kMaxEventsPerList);
        host.Dispatch(effProcessEvents, 0, 0, list.Events());
        host.RenderChecked(1);
    }
    host.RenderChecked(3); // releases and late messages play out
    return 0;
}

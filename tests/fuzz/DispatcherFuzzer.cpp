// Fuzz target: sequences of dispatcher calls over every opcode 0 to 80 with random index, value
// and opt, and pointers that are null or properly sized records, as a careless host passes them.
#include "FuzzHost.h"
#include "HostRecords.h"

#include <cstdint>
#include <vector>

namespace {
constexpr int kOpcodeCount = 81; // every opcode of the table and the first one past it
constexpr int kMaxCalls = 48;
constexpr int kMaxEventsPerList = 32;

struct CallArguments {
    VstInt32 index;
    VstIntPtr value;
    float opt;
    bool nullPointer;
    bool nullSecondPointer;
};

CallArguments ReadArguments(FuzzInput& input) {
    const uint8_t shape = input.Byte();
    CallArguments args;
    // Mostly small numbers, which reach the interesting cases; sometimes any bit pattern.
    args.index = (shape & 1) ? input.Int32() : static_cast<int8_t>(input.Byte());
    args.value = (shape & 2) ? static_cast<VstIntPtr>(input.Int64())
                             : static_cast<int16_t>(input.Int32() & 0xFFFF);
    args.opt = (shape & 4) ? input.Float() : input.Byte() * 750.0f;
    args.nullPointer = (shape & 8) != 0;
    args.nullSecondPointer = (shape & 16) != 0;
    return args;
}

// Reads every byte the plug-in points the host at, so a bad pointer shows up at once.
uint32_t Touch(const void* data, VstIntPtr size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (VstIntPtr i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

void EditGetRect(FuzzHost& host, const CallArguments& args) {
    ERect* rect = nullptr;
    VstIntPtr result = host.Dispatch(effEditGetRect, args.index, args.value,
                                     args.nullPointer ? nullptr : &rect, args.opt);
    if (result && rect) Touch(rect, sizeof *rect);
}

void GetChunk(FuzzHost& host, const CallArguments& args) {
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, args.index, args.value,
                                   args.nullPointer ? nullptr : &data, args.opt);
    FuzzCheck(size >= 0, "a chunk size is never negative");
    if (size > 0) {
        FuzzCheck(data != nullptr, "a chunk with bytes has an address");
        Touch(data, size);
    }
}

void SetChunk(FuzzHost& host, FuzzInput& input, const CallArguments& args) {
    size_t length = 0;
    const uint8_t* bytes = input.Bytes(static_cast<uint16_t>(input.Int32()), &length);
    std::vector<uint8_t> chunk(bytes, bytes + length);
    if (args.nullPointer) {
        host.Dispatch(effSetChunk, args.index, args.value, nullptr, args.opt);
    } else {
        host.Dispatch(effSetChunk, args.index, static_cast<VstIntPtr>(chunk.size()), chunk.data(),
                      args.opt);
    }
}

void ProcessEvents(FuzzHost& host, FuzzInput& input, const CallArguments& args) {
    FuzzEventList list(input, kMaxEventsPerList);
    host.Dispatch(effProcessEvents, args.index, args.value,
                  args.nullPointer ? nullptr : list.Events(), args.opt);
    host.RenderChecked(1);
}

void SetSpeakerArrangement(FuzzHost& host, FuzzInput& input, const CallArguments& args) {
    VstSpeakerArrangement in = {};
    VstSpeakerArrangement out = {};
    in.numChannels = static_cast<int8_t>(input.Byte());
    out.numChannels = static_cast<int8_t>(input.Byte());
    host.Dispatch(effSetSpeakerArrangement, args.index,
                  args.nullPointer ? 0 : reinterpret_cast<VstIntPtr>(&in),
                  args.nullSecondPointer ? nullptr : &out, args.opt);
}

void GetSpeakerArrangement(FuzzHost& host, const CallArguments& args) {
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    host.Dispatch(effGetSpeakerArrangement, args.index,
                  args.nullPointer ? 0 : reinterpret_cast<VstIntPtr>(&in),
                  args.nullSecondPointer ? nullptr : &out, args.opt);
    if (in) Touch(in, sizeof *in);
    if (out) Touch(out, sizeof *out);
}

// Texts, pin properties, key names and every other record fit in the guarded buffer.
void PlainCall(FuzzHost& host, FuzzInput& input, VstInt32 opcode, const CallArguments& args) {
    GuardedBuffer buffer;
    buffer.Fill(input);
    host.Dispatch(opcode, args.index, args.value, args.nullPointer ? nullptr : buffer.Data(),
                  args.opt);
    buffer.CheckCanary();
}

void FuzzCall(FuzzHost& host, FuzzInput& input) {
    const VstInt32 opcode = input.Byte() % kOpcodeCount;
    const CallArguments args = ReadArguments(input);
    switch (opcode) {
    case effClose: // would end the instance; the host's destructor sends it
        break;
    case effEditOpen: // no parent window to give
        host.Dispatch(effEditOpen, args.index, args.value, nullptr, args.opt);
        break;
    case effEditGetRect:
        EditGetRect(host, args);
        break;
    case effGetChunk:
        GetChunk(host, args);
        break;
    case effSetChunk:
        SetChunk(host, input, args);
        break;
    case effProcessEvents:
        ProcessEvents(host, input, args);
        break;
    case effSetSpeakerArrangement:
        SetSpeakerArrangement(host, input, args);
        break;
    case effGetSpeakerArrangement:
        GetSpeakerArrangement(host, args);
        break;
    default:
        PlainCall(host, input, opcode, args);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzHost host;
    for (int call = 0; call < kMaxCalls && input.Remaining() > 0; ++call)
        FuzzCall(host, input);
    host.CheckParameters();
    host.PlayChord();
    host.RenderChecked(3);
    return 0;
}

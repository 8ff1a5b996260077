// Fuzz target: effString2Parameter with arbitrary texts for every parameter index.
#include "FuzzHost.h"
#include "HostRecords.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr size_t kPromisedTextBytes = 32; // what hosts give for parameter texts

// Displays and labels follow the values; the names are fixed, so the first input checks them.
void CheckDisplayTexts(FuzzHost& host) {
    static bool namesChecked = false;
    for (VstInt32 i = 0; i < host.effect->numParams; ++i) {
        for (VstInt32 opcode : {effGetParamDisplay, effGetParamLabel, effGetParamName}) {
            if (opcode == effGetParamName && namesChecked) continue;
            GuardedBuffer text;
            host.Dispatch(opcode, i, 0, text.Data());
            text.CheckCanary();
            FuzzCheck(strnlen(reinterpret_cast<const char*>(text.Data()), kPromisedTextBytes) <
                          kPromisedTextBytes,
                      "parameter texts end within the 32 bytes hosts give");
        }
    }
    namesChecked = true;
}
} // namespace

// First byte: the parameter index, -1 to 38 (one past each end); the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzHost host;
    const VstInt32 index = input.Byte() % (host.effect->numParams + 2) - 1;
    GuardedBuffer text;
    size_t length = 0;
    const uint8_t* bytes = input.Bytes(input.Remaining(), &length);
    text.Fill(bytes, length);
    host.Dispatch(effString2Parameter, index, 0, text.Data());
    text.CheckCanary();
    host.CheckParameters();
    CheckDisplayTexts(host);
    host.PlayChord();
    host.RenderChecked(2);
    return 0;
}

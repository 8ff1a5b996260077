// Fuzz target: effSetChunk with program and bank data, then the loaded state is played, saved
// in the same form and loaded again.
#include "FuzzHost.h"

#include <cstdint>
#include <vector>

namespace {
// Our own chunk of the state left behind must load again, whatever was loaded before.
void SaveAndReload(FuzzHost& host, VstInt32 index) {
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, index, 0, &data);
    FuzzCheck(size > 0 && data != nullptr, "the state saves as a chunk");
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    FuzzCheck(host.Dispatch(effSetChunk, index, size, copy.data()) == 1,
              "a chunk the plug-in saved loads again");
}
} // namespace

// First byte: bit 0 chooses the request (1 program, 0 bank); the rest is the chunk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzHost host;
    const VstInt32 index = data[0] & 1;
    host.Dispatch(effSetChunk, index, static_cast<VstIntPtr>(size - 1),
                  const_cast<uint8_t*>(data + 1));
    host.CheckParameters();
    host.PlayChord();
    // The loaded state plays through each process callback once: two blocks before it is saved
    // and loaded again, the third after, as the same sound goes on.
    host.RenderChecked(2);
    SaveAndReload(host, index);
    host.CheckParameters();
    host.RenderChecked(1);
    return 0;
}

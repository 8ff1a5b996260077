// Host detection: the host's product name becomes a small host number, asked once per instance.
#include "IPluginVST.h"

#include <cstring>

namespace {
struct HostKey {
    const char* key;
    int hostNumber;
};

// Searched in this order; the first key found anywhere in the lowered name wins.
constexpr HostKey kHostTable[] = {
    {"cubase", 3},      {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},    {"samplitude", 8},  {"fruity", 7},
    {"live", 9},        {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},      {"garageband", 22}, {"forte", 15},
    {"chainer", 16},    {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},  {"logic", 21},      {"digital", 23},
    {"audiomulch", 25}, {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},    {"ardour", 28},     {"openmpt", 30},
    {"renoise", 29},    {"standalone", 24},
};

constexpr int kNameBufferSize = 256;

bool HostDisconnectsExtraInputs(int hostNumber) {
    return hostNumber == 15 || hostNumber == 17 || hostNumber == 18 || hostNumber == 20;
}
} // namespace

int IPluginVST::IdentifyHostByName(const char* productName) {
    char lowered[kNameBufferSize] = {};
    for (int i = 0; productName && productName[i] && i < kNameBufferSize - 1; ++i) {
        char c = productName[i];
        lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const HostKey& entry : kHostTable)
        if (std::strstr(lowered, entry.key)) return entry.hostNumber;
    return 0;
}

int IPluginVST::HostKind() {
    if (hostKind != -1) return hostKind;
    // One byte of slack past the 256 the host may fill keeps the name terminated.
    char name[kNameBufferSize + 1] = {};
    CallHost(audioMasterGetProductString, 0, 0, name);
    name[kNameBufferSize] = '\0';
    if (name[0] != '\0') {
        VstIntPtr v = CallHost(audioMasterGetVendorVersion);
        // Unsigned arithmetic: an odd answer (negative, or beyond 32 bits) must not make the
        // shifts undefined.
        const auto major = static_cast<uint32_t>(v / 10000);
        const auto minor = static_cast<uint32_t>((v % 10000) / 100);
        const auto bugfix = static_cast<uint32_t>(v % 100);
        hostVersion = static_cast<int32_t>(major << 16 | minor << 8 | bugfix);
    }
    hostKind = IdentifyHostByName(name);
    return hostKind;
}

void IPluginVST::HostSpecificSetup() {
    if (hostSetupDone) return;
    hostSetupDone = true;
    int kind = HostKind();
    if (HostDisconnectsExtraInputs(kind)) {
        if (InputCount() > 2) SetInputConnections(2, InputCount() - 2, false);
        if (OutputCount() > 2) SetOutputConnections(2, OutputCount() - 2, true);
    }
    inputArrangement.numChannels = InputCount();
    effect.numInputs = InputCount();
    outputArrangement.numChannels = OutputCount();
    effect.numOutputs = OutputCount();
    HostIdentified();
}

// The recording test host.
#include "TestHost.h"

#include "MidiEvents.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#ifndef KOLVANE_MODULE_PATH
// Plays the host's side of the plug-in interface: it creates an instance through VSTPluginMain,
// drives it through the AEffect function pointers and logs what it calls back. Create stores the
// TestHost in effect->user, which is how the static Callback finds the object whose log and
// answers to use. The calls that drive the plug-in need a successful Create first, while Close
// accepts a null effect. The log is guarded by callsLock.
#define KOLVANE_MODULE_PATH "Kolvane.so"
#endif

namespace {
constexpr char kCanary = '\x5A';
using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
} // namespace

std::string ModulePath() {
    const char* fromEnvironment = std::getenv("KOLVANE_MODULE");
    // A variable that is set but empty counts as unset.
    return fromEnvironment && *fromEnvironment ? fromEnvironment : KOLVANE_MODULE_PATH;
}

ModuleLoader& SharedModule() {
    static ModuleLoader module(ModulePath());
    return module;
}

FreshModule::FreshModule() {
    static std::atomic<int> serial{0};
    std::string source = ModulePath();
    // The path needs a dot, since substr throws on npos; "Kolvane.so" gives ".so". In the new
    // name, the serial keeps copies apart within the process and the random number between
    // processes.
    std::string extension = source.substr(source.find_last_of('.'));
    path = (std::filesystem::temp_directory_path() /
            ("kolvane-fresh-" + std::to_string(serial++) + "-" +
             std::to_string(std::random_device{}()) + extension))
               .string();
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    loader = new ModuleLoader(path);
}

FreshModule::~FreshModule() {
    // The copy is unloaded before its file is removed, and the error_code overload keeps a failed
    // removal from throwing out of the destructor.
    delete loader;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Keeps only a reference, so the module must outlive the host: the destructor may still call
// effClose in it.
TestHost::TestHost(ModuleLoader& moduleToUse) : module(moduleToUse) {}

TestHost::~TestHost() {
    Close();
}

AEffect* TestHost::Create() {
    auto entry = reinterpret_cast<EntryPoint>(module.Symbol("VSTPluginMain"));
    if (!entry) return nullptr;
    effect = entry(&TestHost::Callback);
    // Set only after the entry point returns, so a callback from inside it that finds no user
    // pointer gets 0 and is not logged.
    if (effect) effect->user = this;
    return effect;
}

VstIntPtr TestHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void TestHost::Close() {
    if (!effect) return;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
}

void TestHost::Start(float sampleRate, int blockSize) {
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    Dispatch(effSetBlockSize, 0, blockSize);
    Dispatch(effMainsChanged, 0, 1);
}

void TestHost::SendMidi(int delta, int status, int data1, int data2) {
    SendMidiEvent(effect, delta, status, data1, data2);
}

void TestHost::RenderDouble(int frames, std::vector<double>& left, std::vector<double>& right) {
    left.assign(static_cast<size_t>(frames), 0.0);
    right.assign(static_cast<size_t>(frames), 0.0);
    double* outputs[2] = {left.data(), right.data()};
    effect->processDoubleReplacing(effect, nullptr, outputs, frames);
}

std::vector<HostCall> TestHost::Calls() {
    std::lock_guard<std::mutex> hold(callsLock);
    return calls;
}

std::vector<HostCall> TestHost::CallsOf(VstInt32 opcode) {
    std::vector<HostCall> matching;
    // Calls() takes the lock and returns a copy, so callsLock must not be held here: std::mutex is
    // not recursive.
    for (const HostCall& call : Calls())
        if (call.opcode == opcode) matching.push_back(call);
    return matching;
}

void TestHost::ClearCalls() {
    std::lock_guard<std::mutex> hold(callsLock);
    calls.clear();
}

VstIntPtr VSTCALLBACK TestHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt) {
    auto* host = effect ? static_cast<TestHost*>(effect->user) : nullptr;
    if (!host) return 0;
    {
        std::lock_guard<std::mutex> hold(host->callsLock);
        host->calls.push_back({opcode, index, value, opt});
    }
    return host->Answer(opcode, value, ptr);
}

VstIntPtr TestHost::Answer(VstInt32 opcode, VstIntPtr, void* ptr) {
    switch (opcode) {
    case audioMasterGetProductString:
        // Writes 255 bytes, zero-padded, so ptr needs at least that much room.
        std::strncpy(static_cast<char*>(ptr), productString.c_str(), 255);
        return 1;
    case audioMasterGetVendorVersion:
        return vendorVersion;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(timeInfo);
    case audioMasterGetCurrentProcessLevel:
        return processLevel;
    default:
        return 0;
    }
}

// With 8 promised bytes and 512 of slack, 520 bytes start as the canary and CanaryIntact checks
// indexes 8 to 519.
GuardedText::GuardedText(size_t promisedBytes, size_t slack)
    : promised(promisedBytes), bytes(promisedBytes + slack, kCanary) {}

bool GuardedText::CanaryIntact() const {
    for (size_t i = promised; i < bytes.size(); ++i)
        if (bytes[i] != kCanary) return false;
    return true;
}

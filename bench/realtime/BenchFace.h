// One plug-in face as the real-time benchmark drives it: an audio thread's calls, an editor, and
// the calls another host thread makes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

double Micros(BenchClock::duration d);

// The longest call of each kind a host thread made; the time includes the wait for the lock,
// so it bounds the lock's hold from above.
class CallTimes {
public:
    template <typename Call> void Time(const std::string& kind, Call&& call) {
        BenchClock::time_point start = BenchClock::now();
        call();
        double micros = Micros(BenchClock::now() - start);
        double& longest = longestByKind[kind];
        longest = std::max(longest, micros);
    }
    std::map<std::string, double> longestByKind;
};

// One kind of host call, made on its own for the hold table; n counts the calls.
struct HostCall {
    std::string name;
    std::function<void(int n)> call;
};

class BenchInstance {
public:
    virtual ~BenchInstance() = default;
    virtual bool Loaded() const = 0;

    // The audio thread's calls of one block: the automation of parameter `index` to `position`
    // (0 to 1 of its range), the chord's note-offs and note-ons, then the process call. Only
    // the calls into the plug-in are timed as the block.
    virtual void Automate(int index, float position) = 0;
    virtual void Chord(const int* offKeys, const int* onKeys, int count) = 0;
    virtual void Process(float** outputs, int frames) = 0;

    virtual bool OpenEditor(void* parent) = 0;
    virtual void CloseEditor() = 0;

    // Another host thread: a load of the instance's own bank, and one round of calls back to
    // back that leave the sound as it plays (values it has, the program it is on, its own
    // state).
    virtual void LoadBank(CallTimes& times) = 0;
    virtual void HostRound(CallTimes& times, unsigned paramIndex) = 0;
    // The host calls one by one, and a call that takes the lock for the probe thread.
    virtual std::vector<HostCall> HostCalls() = 0;
    virtual void ProbeCall() = 0;
};

struct BenchFace {
    const char* name;
    std::function<std::unique_ptr<BenchInstance>(double sampleRate, int frames)> create;
};

// The faces this build offers: the VST 2.4 module and the LV2 bundle.
BenchFace VstFace();
BenchFace Lv2Face();

constexpr int kBenchParamCount = 38;

// The comparison's measurements, each on fresh instances opened through the renderer's host.
#include "Measure.h"

#include "HostSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;

// Spread over three octaves so that every voice sounds its own pitch; n notes are the first n.
constexpr uint8_t kChord[] = {36, 43, 48, 52, 55, 59, 64, 71};
constexpr uint8_t kVelocity = 100;
constexpr double kHoldSeconds = 1.0;   // the tail's chord
constexpr double kSettleSeconds = 0.1; // after the last sample, before the tail is timed
// Used twice by TimeTail: as the length of the timed tail and as that of the silence rendered
// after it.
constexpr double kTailSeconds = 1.0;

// notes may be at most 8, the size of kChord. A releaseFrame of 0 means the chord is never
// released. The note-ons at frame 0 come before the note-offs, so the list is in frame order.
EventList Chord(int notes, int64_t releaseFrame) {
    EventList events;
    for (int i = 0; i < notes; ++i)
        events.push_back({0, 0x90, kChord[i], kVelocity});
    if (releaseFrame > 0) {
        for (int i = 0; i < notes; ++i)
            events.push_back({releaseFrame, 0x80, kChord[i], 0});
    }
    return events;
}

// KOLVANE_LANES as the contender wants it while its instance is made.
class LanesVariable {
public:
    explicit LanesVariable(const std::string& lanes) {
        if (lanes.empty()) {
            // Unset explicitly, so that a value from the user's shell does not reach a contender
            // that asks for none.
            unsetenv("KOLVANE_LANES");
        } else {
            setenv("KOLVANE_LANES", lanes.c_str(), 1);
        }
    }
    ~LanesVariable() { unsetenv("KOLVANE_LANES"); }
    LanesVariable(const LanesVariable&) = delete;
    LanesVariable& operator=(const LanesVariable&) = delete;
};

bool OpenContender(HostSession& session, const Contender& contender, const RenderSettings& settings,
                   std::string& error) {
    // Lives until this function returns, so it covers the opening, the program change and the
    // parameters, and is gone before the caller renders.
    const LanesVariable lanes(contender.lanes);
    if (!session.Open(contender.modulePath, settings.sampleRate, settings.blockSize, error))
        return false;
    // The program goes before the parameters, since loading it afterwards could replace the values
    // they set. A negative program keeps the one the module starts with.
    if (contender.program >= 0 && !session.SelectProgram(contender.program, error)) return false;
    for (const auto& [index, value] : contender.params) {
        if (!session.SetParam(index, value, error)) return false;
    }
    session.Start();
    return true;
}

void RenderSilence(HostSession& session, int64_t frames) {
    session.Render({}, frames, [](const float*, const float*, int) { return true; });
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// Memory the process's allocator has handed out and not taken back (small blocks and mapped
// ones alike), whether or not its pages have been touched yet.
double AllocatedBytes() {
    // uordblks covers the arenas and hblkhd the blocks malloc mapped on its own; memory a module
    // maps itself is not counted. The fields are size_t, so totals above 2 GiB do not wrap as in
    // the older mallinfo.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}
} // namespace

bool TimeHeldChord(const Contender& contender, const RenderSettings& settings, int notes,
                   double& nanosecondsPerFrame, double& rms, std::string& error) {
    HostSession session;
    if (!OpenContender(session, contender, settings, error)) return false;
    const int64_t frames = std::llround(settings.seconds * settings.sampleRate);
    double sumOfSquares = 0.0;
    // Runs inside the timed span, so its summing is part of the figure, equally for both
    // contenders.
    auto sink = [&](const float* left, const float*, int count) {
        for (int i = 0; i < count; ++i)
            sumOfSquares += double(left[i]) * left[i];
        return true;
    };
    // Started after OpenContender, which keeps loading and activation out of the time per frame.
    const Clock::time_point start = Clock::now();
    session.Render(Chord(notes, 0), frames, sink);
    nanosecondsPerFrame = Nanoseconds(Clock::now() - start) / static_cast<double>(frames);
    rms = std::sqrt(sumOfSquares / static_cast<double>(frames));
    return true;
}

bool TimeTail(const Contender& contender, const RenderSettings& settings, double capSeconds,
              TailResult& result, std::string& error) {
    HostSession session;
    if (!OpenContender(session, contender, settings, error)) return false;
    const double rate = settings.sampleRate;
    const int64_t release = std::llround(kHoldSeconds * rate);
    const int64_t settle = std::llround(kSettleSeconds * rate);
    const int64_t window = std::llround(kTailSeconds * rate);
    // At 48000 Hz with a cap of 30 seconds: release 48000, settle 4800, window 48000, cap 1488000
    // frames.
    const int64_t cap = release + std::llround(capSeconds * rate);
    // Each block's time and whether it held a non-zero sample.
    std::vector<double> blockTimes;
    std::vector<int64_t> blockStarts;
    // lastSounding is the frame of the latest non-zero sample on either channel; -1 means none so
    // far.
    int64_t frame = 0, lastSounding = -1;
    Clock::time_point last = Clock::now();
    auto sink = [&](const float* left, const float* right, int count) {
        // Read on entry and again on leaving, so that the scan and the vector growth in between
        // are not charged to a block.
        const Clock::time_point now = Clock::now();
        blockTimes.push_back(Nanoseconds(now - last));
        blockStarts.push_back(frame);
        for (int i = 0; i < count; ++i) {
            if (left[i] != 0.0f || right[i] != 0.0f) lastSounding = frame + i;
        }
        frame += count;
        last = Clock::now();
        // Goes on through the hold, then until settle and window have passed since the latest
        // sounding sample. A new non-zero sample moves that end further out, up to the cap.
        return frame < cap && (frame <= release || frame < lastSounding + 1 + settle + window);
    };
    session.Render(Chord(8, release), cap, sink);
    result.ended = frame < cap;
    // A last sounding frame of 95999 with the release at 48000 gives 48000 / 48000 = 1 second. The
    // max gives 0 if the sound ended before the release.
    result.soundSeconds = std::max<int64_t>(0, lastSounding + 1 - release) / rate;
    double time = 0.0;
    int64_t timed = 0;
    for (size_t b = 0; b < blockTimes.size(); ++b) {
        // Filtered only now because the last sounding sample is not known until the render ends.
        // With it at 95999 the limit is 100800, so the block starting at 100608 is left out and
        // the one at 100864 is the first counted.
        if (blockStarts[b] < lastSounding + 1 + settle) continue;
        time += blockTimes[b];
        timed += settings.blockSize;
    }
    result.nanosecondsPerFrame = timed > 0 ? time / static_cast<double>(timed) : 0.0;
    const int64_t idleFrames = window;
    const Clock::time_point idleStart = Clock::now();
    // Rendered in the same session straight after the tail, so it shows what the instance costs
    // once its sound has died away.
    RenderSilence(session, idleFrames);
    result.idleNanosecondsPerFrame =
        Nanoseconds(Clock::now() - idleStart) / static_cast<double>(idleFrames);
    return true;
}

bool MeasureInstances(const Contender& contender, const RenderSettings& settings, int count,
                      InstanceCost& result, std::string& error) {
    // The first instance loads the module and whatever the process keeps for all of them.
    std::vector<std::unique_ptr<HostSession>> sessions;
    // The vector keeps each session open until the function returns; closing one earlier would
    // take its memory out of the final reading.
    sessions.push_back(std::make_unique<HostSession>());
    if (!OpenContender(*sessions.back(), contender, settings, error)) return false;
    RenderSilence(*sessions.back(), settings.blockSize);
    // Read after the first instance has rendered a block, so what it allocated, shared data
    // included, is not charged to the others.
    const double before = AllocatedBytes();
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        sessions.push_back(std::make_unique<HostSession>());
        // Taken after the HostSession object is made and stopped before the first block, so only
        // OpenContender is timed.
        const Clock::time_point start = Clock::now();
        if (!OpenContender(*sessions.back(), contender, settings, error)) return false;
        times.push_back(Nanoseconds(Clock::now() - start) / 1e6);
        // What an instance allocates on its first block counts too.
        RenderSilence(*sessions.back(), settings.blockSize);
    }
    // Averaged over the further instances only: 20 of them adding 50 MiB give 2.50 each.
    result.mebibytesEach = (AllocatedBytes() - before) / count / (1024.0 * 1024.0);
    result.openMilliseconds = Median(times);
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone. {4, 1, 3} gives 3, {1, 2, 3, 10} gives
// 2.5, and an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// MeasureRound: a held chord rendered through HostSession and timed with a steady clock.
#include "Measure.h"

#include "HostSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Spread over three octaves so that every voice sounds its own pitch.
constexpr uint8_t kChord[] = {36, 43, 48, 52, 55, 59, 64, 71};
constexpr uint8_t kVelocity = 100;

// The list holds note-ons (status 0x90) and no note-offs, so nothing in it releases the chord
// before the render ends.
EventList HeldChord() {
    EventList events;
    for (uint8_t key : kChord)
        events.push_back({0, 0x90, key, kVelocity});
    return events;
}

} // namespace

bool MeasureRound(const Contender& contender, const RenderSettings& settings, RoundResult& result,
                  std::string& error) {
    // Opening the module, selecting the program and starting all happen before the clock is read,
    // so setup is not part of the time.
    HostSession session;
    if (!session.Open(contender.modulePath, settings.sampleRate, settings.blockSize, error)) {
        return false;
    }
    if (contender.program >= 0 && !session.SelectProgram(contender.program, error)) return false;
    session.Start();

    const int64_t frames = std::llround(settings.seconds * settings.sampleRate);
    double sumOfSquares = 0.0;
    // The sink runs inside the timed render, so its summing adds a small cost to both contenders
    // alike.
    auto sink = [&](const float* left, const float*, int count) {
        for (int i = 0; i < count; ++i)
            sumOfSquares += double(left[i]) * left[i];
        return true;
    };
    auto start = std::chrono::steady_clock::now();
    session.Render(HeldChord(), frames, sink);
    auto elapsed = std::chrono::steady_clock::now() - start;

    result.nanosecondsPerFrame =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(frames);
    result.rms = std::sqrt(sumOfSquares / static_cast<double>(frames));
    return true;
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 4, 1, 3, 2 gives 2.5. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

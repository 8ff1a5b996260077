// One short MIDI message placed on the render's sample timeline.
#pragma once

#include <cstdint>
#include <vector>

struct TimedEvent {
    int64_t frame = 0; // sample frame from the start of the render
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

using EventList = std::vector<TimedEvent>;

// The frame of the last event, 0 for an empty list; events are in time order.
inline int64_t LastEventFrame(const EventList& events) {
    return events.empty() ? 0 : events.back().frame;
}

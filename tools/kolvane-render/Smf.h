// Reads Standard MIDI Files (format 0 and 1, ticks-per-quarter division) into channel
// messages timed in sample frames through the file's tempo map.
#pragma once

#include "TimedEvent.h"

#include <cstdint>
#include <string>
#include <vector>

// Parses a whole file image. Channel voice messages come out in time order (ties keep track
// order, then file order); program changes are dropped, since the program is chosen by the
// renderer. On failure returns false with a reason in error.
bool ParseSmf(const std::vector<uint8_t>& bytes, double sampleRate, EventList& events,
              std::string& error);

// Reads and parses the file at path; a missing or unreadable file is an error too.
bool ReadSmfFile(const std::string& path, double sampleRate, EventList& events, std::string& error);

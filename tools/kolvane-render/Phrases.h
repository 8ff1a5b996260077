// Short built-in phrases, so a sound can be heard without a MIDI file.
#pragma once

#include "TimedEvent.h"

#include <string>

enum class Phrase {
    Chord,  // a four-note chord held for two seconds
    Bass,   // an eighth-note bass line with gaps between the notes
    Legato, // a run whose notes overlap, for glide and legato modes
    Demo,   // the three in sequence with room for each release
};

// "chord", "bass", "legato" or "demo"; false for any other name.
bool PhraseFromName(const std::string& name, Phrase& phrase);

// The phrase's note on and note off messages on channel 1, in time order.
EventList PhraseEvents(Phrase phrase, double sampleRate);

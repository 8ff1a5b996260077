// The built-in phrases, one table of notes each, timed in beats at 120 beats per minute.
#include "Phrases.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerBeat = 0.5;
// The first note starts a little after the render does, off a block boundary, so a host that
// misplaces events inside a block shows it.
constexpr double kLeadInBeats = 1.0 / 16.0;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

struct Note {
    double startBeat;
    double lengthBeats;
    uint8_t key;
    uint8_t velocity;
};

// Four notes: a fuller chord of phase-aligned voices would drive the sum far past full scale.
const Note kChord[] = {{0, 4, 48, 96}, {0, 4, 55, 90}, {0, 4, 60, 90}, {0, 4, 64, 88}};

const Note kBass[] = {
    {0.0, 0.4, 36, 110}, {0.5, 0.4, 36, 80}, {1.0, 0.4, 48, 100}, {1.5, 0.4, 36, 80},
    {2.0, 0.4, 39, 110}, {2.5, 0.4, 41, 80}, {3.0, 0.4, 43, 100}, {3.5, 0.4, 46, 90},
};

// Each note lasts a little longer than its step, so the next one starts while it is held.
const Note kLegato[] = {
    {0.0, 0.55, 60, 100}, {0.5, 0.55, 62, 100}, {1.0, 0.55, 63, 100}, {1.5, 0.55, 65, 100},
    {2.0, 0.55, 67, 100}, {2.5, 0.55, 68, 100}, {3.0, 0.55, 70, 100}, {3.5, 1.5, 72, 100},
};

struct Part {
    const Note* notes;
    size_t count;
    double offsetBeats;
};

template <size_t N> Part PartOf(const Note (&notes)[N], double offsetBeats) {
    return {notes, N, offsetBeats};
}

int64_t BeatToFrame(double beat, double sampleRate) {
    return std::llround((kLeadInBeats + beat) * kSecondsPerBeat * sampleRate);
}

void AppendPart(const Part& part, double sampleRate, EventList& events) {
    for (size_t i = 0; i < part.count; ++i) {
        const Note& note = part.notes[i];
        double start = part.offsetBeats + note.startBeat;
        events.push_back({BeatToFrame(start, sampleRate), kNoteOn, note.key, note.velocity});
        events.push_back(
            {BeatToFrame(start + note.lengthBeats, sampleRate), kNoteOff, note.key, 0});
    }
}

std::vector<Part> PartsOf(Phrase phrase) {
    switch (phrase) {
    case Phrase::Chord:
        return {PartOf(kChord, 0)};
    case Phrase::Bass:
        return {PartOf(kBass, 0)};
    case Phrase::Legato:
        return {PartOf(kLegato, 0)};
    case Phrase::Demo:
        return {PartOf(kChord, 0), PartOf(kBass, 6), PartOf(kLegato, 11)};
    }
    return {};
}

} // namespace

bool PhraseFromName(const std::string& name, Phrase& phrase) {
    static const struct {
        const char* name;
        Phrase phrase;
    } kNames[] = {{"chord", Phrase::Chord},
                  {"bass", Phrase::Bass},
                  {"legato", Phrase::Legato},
                  {"demo", Phrase::Demo}};
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            phrase = entry.phrase;
            return true;
        }
    }
    return false;
}

EventList PhraseEvents(Phrase phrase, double sampleRate) {
    EventList events;
    for (const Part& part : PartsOf(phrase))
        AppendPart(part, sampleRate, events);
    // At one frame a note off goes before a note on, so a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.status == kNoteOff && b.status != kNoteOff;
    });
    return events;
}

// The engine's note logic: due MIDI messages, held keys, voice choice, pitch bend, all notes off
// and chokes.
#include "SynthEngine.h"

#include "EngineMath.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int32_t kKindNoteOff = 8;
constexpr int32_t kKindNoteOn = 9;
constexpr int32_t kKindPolyPressure = 10;
constexpr int32_t kKindControlChange = 11;
constexpr int32_t kKindPitchBend = 14;
constexpr uint8_t kAllNotesOff = 123;

constexpr int32_t kModePoly = 0;
constexpr int32_t kModeMono = 1;
constexpr int32_t kModeLegato = 2;

double NoteFrequency(int32_t note) {
    return 440.0 * PitchRatio(note - 69);
}

bool IsFree(const Voice& voice) {
    return voice.volumeEnvelope.stage >= kStageRelease;
}

// The pitch bend belongs to the whole instrument: the voice's next note still hears it.
void SilenceKeepingBend(Voice& voice) {
    const double bend = voice.pitchBend;
    voice.Silence();
    voice.pitchBend = bend;
}
} // namespace

void SynthEngine::ProcessQueuedMidi(int32_t sample, int32_t lastSample) {
    // What is still queued at the block's last sample is due there, whatever its offset: blocks
    // of constant size would never reach an offset past their end.
    const int32_t reach = sample >= lastSample ? INT32_MAX : sample;
    while (midiQueue.HasDue(reach))
        HandleMessage(midiQueue.TakeFront());
}

void SynthEngine::HandleMessage(const MidiMessage& message) {
    // Data bytes in the status position and system messages carry no kind; channels are
    // ignored, all sixteen play the same instrument.
    const int32_t status = message.status >> 4;
    int32_t kind = status >= 8 && status <= 14 ? status : 0;
    const bool hasNote = kind >= kKindNoteOff && kind <= kKindPolyPressure;
    const int32_t note = hasNote ? message.data1 : 0;
    const bool hasVelocity = kind == kKindNoteOff || kind == kKindNoteOn;
    const double velocityValue = hasVelocity ? Power(message.data2 * 0.0078125, 1.25) : 0.0;
    if (kind == kKindNoteOn && velocityValue == 0.0) kind = kKindNoteOff;
    const int32_t mode = IntegerPart(paramValues[kVoiceMode]);
    switch (kind) {
    case kKindNoteOff:
        NoteOff(note, mode);
        break;
    case kKindNoteOn:
        NoteOn(note, velocityValue, mode);
        break;
    case kKindPitchBend:
        PitchBend(message.data1, message.data2);
        break;
    case kKindControlChange:
        if (message.data1 == kAllNotesOff) AllNotesOff();
        break;
    default:
        break;
    }
}

void SynthEngine::NoteOn(int32_t note, double velocityValue, int32_t mode) {
    const double frequency = NoteFrequency(note);
    if (mode == kModePoly) {
        Voice& voice = ChooseVoice();
        voice.note = note;
        voice.targetFrequency = frequency;
        voice.currentFrequency = frequency;
        voice.velocity = velocityValue;
        voice.StartNote();
    } else if (mode == kModeMono) {
        // The current frequency stays: the pitch glides from voice 0's last pitch.
        Voice& voice = voices[0];
        voice.note = note;
        voice.targetFrequency = frequency;
        voice.velocity = velocityValue;
        voice.StartNote();
    } else if (mode == kModeLegato) {
        Voice& voice = voices[0];
        voice.note = note;
        voice.targetFrequency = frequency;
        if (heldNotes.Empty()) {
            voice.velocity = velocityValue;
            voice.currentFrequency = frequency;
            voice.StartNote();
        }
    }
    heldNotes.Append(note);
}

void SynthEngine::NoteOff(int32_t note, int32_t mode) {
    heldNotes.RemoveAll(note);
    if (mode == kModePoly) {
        for (Voice& voice : voices) {
            if (voice.note == note) voice.Release();
        }
    } else if (mode == kModeMono || mode == kModeLegato) {
        Voice& voice = voices[0];
        if (heldNotes.Empty()) {
            voice.Release();
        } else {
            // Back to the most recent key still held, gliding, without a new attack.
            voice.note = heldNotes.Last();
            voice.targetFrequency = NoteFrequency(voice.note);
        }
    }
}

void SynthEngine::PitchBend(uint8_t low, uint8_t high) {
    const double bend = (high * 128 + low - 8192) / 8192.0;
    const double factor = PitchRatio(2.0 * bend);
    for (Voice& voice : voices)
        voice.pitchBend = factor;
}

void SynthEngine::ChokeNote(int32_t note) {
    if (note < 0) {
        heldNotes.Clear();
        for (Voice& voice : voices)
            SilenceKeepingBend(voice);
        return;
    }
    NoteOff(note, IntegerPart(paramValues[kVoiceMode]));
    for (Voice& voice : voices)
        if (voice.note == note && IsFree(voice)) SilenceKeepingBend(voice);
}

void SynthEngine::AllNotesOff() {
    for (Voice& voice : voices)
        voice.Release();
}

// The quietest free voice, else the quietest sounding one; ties go to the lowest number.
Voice& SynthEngine::ChooseVoice() {
    int best = 0;
    for (int k = 1; k < kVoiceCount; ++k) {
        const bool kFree = IsFree(voices[k]);
        if (kFree == IsFree(voices[best])) {
            if (voices[k].Loudness() < voices[best].Loudness()) best = k;
        } else if (kFree) {
            best = k;
        }
    }
    return voices[best];
}

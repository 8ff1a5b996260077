// The synthesizer engine of one plug-in instance: value cache, MIDI intake, voices, render loop.
#pragma once

#include "DriftGenerator.h"
#include "HeldNotes.h"
#include "MidiMessage.h"
#include "MidiQueue.h"
#include "Oscillator.h"
#include "ParamId.h"
#include "Voice.h"
#include "VoiceLanes.h"

#include <cstdint>

constexpr int kVoiceCount = 8;

// The engine has no host, window or lock of its own. Its owner (the product class) holds the
// instance's stateLock around every call, and fills paramValues through ApplyParamChange;
// tests may fill paramValues themselves.
class SynthEngine {
public:
    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // The parameter value cache in the form the voices read it.
    double paramValues[kParamSlots];

    // dt = 1 / sampleRate. Until this first runs, dt is 0 and the engine renders silence.
    void SetSampleRate(double sampleRate);

    // Stores a message in time order; it takes effect when RenderBlock reaches its offset, or at
    // the block's last sample when the offset lies at or past the block's end.
    void QueueMidi(const MidiMessage& message);

    // A fresh sound state: every voice silent, no message queued, no key held. Parameters, the
    // time step, the vibrato and the drift carry on.
    void ResetSound();

    // Ends the notes of `note` (0..127) at once, without a release: their voices fall silent and
    // the key is no longer held; a mono or legato voice that other held keys keep playing glides
    // back to them as on a note off. A negative note ends every note. Before or after a
    // RenderBlock, at the sample a host's choke is due.
    void ChokeNote(int32_t note);

    // Translates parameter `index`'s new plain value into paramValues and the voices.
    void ApplyParamChange(int index, double value, double minimum, double maximum);

    // Renders frameCount samples into outputs[0] and outputs[1] (identical mono signal).
    // cutoffTarget is the plain value of "Filter cutoff", the target of the cutoff smoothing.
    void RenderBlock(double* const* outputs, int frameCount, double cutoffTarget);

    // Sounding voices render side by side, up to `width` at a time in the lanes of vector
    // registers (2 with SSE2, 4 where the processor has AVX2, 8 where it has AVX-512F; the
    // default is DefaultVoiceLanes()), or one by one (width 0); the output is the same to the bit
    // either way. False, changing nothing, for a width the processor lacks.
    bool SetVoiceLanes(int width);

    // Read-only views for tests and diagnostics.
    double Dt() const { return dt; }
    double Gain() const { return gain; } // the smoothed master volume
    const Voice& VoiceAt(int index) const { return voices[index]; }
    const MidiQueue& Queue() const { return midiQueue; }
    const HeldNotes& Held() const { return heldNotes; }

private:
    // Largest run of samples whose shared per-sample values are computed ahead.
    static constexpr int kBatch = kRunLength;

    VoiceInputs BlockInputs() const;
    bool AllVoicesAtRest() const;
    struct SharedRun;
    SharedRun BeginSharedRun(double cutoffTarget) const;
    void EndSharedRun(const SharedRun& run);
    // Samples first to end - 1 of the batch starting at block sample `start` with every voice
    // at rest.
    void RenderQuietRun(int first, int end, double cutoffTarget, double* const* outputs, int start);
    // The values all voices share through samples first to end - 1 of the current batch.
    void PrepareRun(const VoiceInputs& in, int first, int end, double cutoffTarget);
    // Samples first to end - 1 of the batch starting at block sample `start`, voice by voice.
    void RenderRun(const VoiceInputs& in, int first, int end, double* const* outputs, int start);
    // The lanes of the next group when `remaining` sounding voices are left; 1: voice by voice.
    int GroupWidth(int remaining) const;
    // The batch index at which the next queued message is due, at most count; called when no
    // message is due at the run's first sample.
    int RunEnd(int start, int count, int32_t lastSample) const;
    void StoreParamValue(int index, double value, double minimum, double maximum);
    void PushParamToVoices(int index);

    // Note logic (NoteLogic.cpp).
    // Handles the messages due at block sample `sample`; at lastSample, every queued one.
    void ProcessQueuedMidi(int32_t sample, int32_t lastSample);
    void HandleMessage(const MidiMessage& message);
    void NoteOn(int32_t note, double velocityValue, int32_t mode);
    void NoteOff(int32_t note, int32_t mode);
    void PitchBend(uint8_t low, uint8_t high);
    void AllNotesOff();
    Voice& ChooseVoice();

    MidiQueue midiQueue;
    HeldNotes heldNotes;
    double dt = 0.0;
    // The master volume the output is scaled by, smoothed toward slot 37 like the mix and the
    // cutoff. Before the first sample it follows the slot at once: there is nothing to fade.
    double gain = 0.0;
    bool rendered = false;
    Oscillator vibrato;
    double driftVelocity = 0.0;
    double driftPosition = 0.0;
    Voice voices[kVoiceCount];
    // The equal-power weights and the mix value they were computed for.
    double weightsMix = 0.0;
    double weight1 = 1.0;
    double weight2 = 0.0;
    // The current batch: the drift words of its runs with voices sounding, and per sample the
    // values all voices share.
    uint32_t driftWords[kBatch];
    double driftPositions[kBatch];
    double vibratoPhases[kBatch];
    double driftFactors[kBatch];
    double vibratoValues[kBatch];
    double mixValues[kBatch];
    double weight1Values[kBatch];
    double weight2Values[kBatch];
    bool osc2HeardValues[kBatch];
    double cutoffValues[kBatch];  // the smoothed cutoff times (1 + drift)
    double filterGValues[kBatch]; // its coefficients, where every voice's cutoff is that one
    double filterDValues[kBatch];
    double gainValues[kBatch];
    // Each sounding voice's output over the current run, in voice order, summed per sample.
    double voiceOutputs[kVoiceCount][kBatch];
    int widestLanes;                                    // 0: voice by voice
    VoiceGroupRenderer groupRenderers[kVoiceCount + 1]; // by width, up to the widest
    SharedSineRenderer sharedSines;
    ModulationFactors modulationFactors;
    PhaseSines phaseSines;
};

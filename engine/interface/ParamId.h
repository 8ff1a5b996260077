// Kolvane's parameter slots by name: host indices, chunk order and the engine's value cache.
#pragma once

// The values are the host's parameter indices and the order of stored programs and chunks:
// they are never renumbered, and a new parameter only ever takes the next free value.
enum ParamId : int {
    kOsc1Waveform = 0,
    kOsc1Coarse = 1,
    kOsc1Fine = 2,
    kOsc1Split = 3,
    kOsc2Waveform = 4,
    kOsc2Coarse = 5,
    kOsc2Fine = 6,
    kOsc2Split = 7,
    kOscMix = 8,
    kFmMode = 9,
    kFmCoarse = 10,
    kFmFine = 11,
    kFilterEnabled = 12,
    kFilterCutoff = 13,
    kFilterResonance = 14,
    kFilterKeyTracking = 15,
    kVolAttack = 16,
    kVolDecay = 17,
    kVolSustain = 18,
    kVolRelease = 19,
    kVolVelocity = 20,
    kModAttack = 21,
    kModDecay = 22,
    kModSustain = 23,
    kModRelease = 24,
    kModVelocity = 25,
    kVibratoAmount = 26,
    kVibratoFrequency = 27,
    kVibratoDelay = 28,
    kVolToFm = 29,
    kVolToCutoff = 30,
    kModToFm = 31,
    kModToCutoff = 32,
    kVibratoToFm = 33,
    kVibratoToCutoff = 34,
    kVoiceMode = 35,
    kGlideSpeed = 36,
    kMasterVolume = 37,
    kParamCount = 38, // the parameters a host sees
    // Engine-only cache slot after the parameters: the oscillator mix's smoothing target.
    kMixTargetSlot = 38,
    kParamSlots = 39,
};

// One score played into both faces: runs of frames, each with port changes and MIDI messages.
#pragma once

#include <gtest/gtest.h>

#include "Lv2Host.h"
#include "MidiEvents.h"
#include "SampleDifference.h"
#include "TestHost.h"

#include "IPluginVST.h"
#include "ParamId.h"
#include "PluginFactory.h"

#include <cmath>
#include <memory>
#include <vector>

struct ScoreMidi {
    int frame;
    uint8_t status, data1, data2;
};

struct ScorePortChange {
    int param;
    float plain;
};

struct ScoreRun {
    int frames;
    std::vector<ScorePortChange> ports; // at the start of the run
    std::vector<ScoreMidi> midi;
};

// Plays the score into an LV2 instance; returns both channels, run after run.
inline void PlayLv2(Lv2Instance& lv2, const std::vector<ScoreRun>& score, std::vector<float>& left,
                    std::vector<float>& right) {
    for (const ScoreRun& run : score) {
        for (const ScorePortChange& change : run.ports)
            lv2.control[change.param] = change.plain;
        for (const ScoreMidi& m : run.midi)
            lv2.Midi(m.frame, m.status, m.data1, m.data2);
        lv2.Run(run.frames);
        left.insert(left.end(), lv2.left.begin(), lv2.left.end());
        right.insert(right.end(), lv2.right.begin(), lv2.right.end());
    }
}

// The normalised float a VST 2.4 host sends for the parameter to hold exactly what the LV2
// face holds for the port value `plain`: the nearest float to its normalised form or one of its
// neighbours. False when none is, and the two faces cannot be given the same value.
inline bool ExactNormalized(const IParameter& param, float plain, float* normalized) {
    const double held = param.ClampedToStep(plain);
    IParameter mapped = param;
    mapped.SetClamped(held);
    const float nearest = static_cast<float>(mapped.NormalizedValue());
    for (int distance = 0; distance <= 8; ++distance)
        for (float direction : {1.0f, -1.0f}) {
            float candidate = nearest;
            for (int step = 0; step < distance; ++step)
                candidate = std::nextafter(candidate, direction);
            mapped.SetFromNormalized(candidate);
            if (mapped.Value() == held) {
                *normalized = candidate;
                return true;
            }
        }
    return false;
}

// Plays the score into a VST instance as a VST 2.4 host would: each port change becomes the
// setParameter that leaves the parameter with the value the LV2 face holds for the port.
inline void PlayVst(AEffect* effect, const std::vector<ScoreRun>& score, std::vector<float>& left,
                    std::vector<float>& right) {
    std::unique_ptr<IPluginVST> tables(CreatePlugin(nullptr));
    for (const ScoreRun& run : score) {
        for (const ScorePortChange& change : run.ports) {
            float normalized = 0.0f;
            ASSERT_TRUE(ExactNormalized(*tables->Param(change.param), change.plain, &normalized))
                << "a VST host can set parameter " << change.param << " to " << change.plain;
            effect->setParameter(effect, change.param, normalized);
        }
        for (const ScoreMidi& m : run.midi)
            SendMidiEvent(effect, m.frame, m.status, m.data1, m.data2);
        std::vector<float> l(static_cast<size_t>(run.frames)), r(static_cast<size_t>(run.frames));
        float* outputs[2] = {l.data(), r.data()};
        effect->processReplacing(effect, nullptr, outputs, run.frames);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
}

// The VST module's render of the score, from a fresh copy of the module (its drift starts as a
// first instance's does); `prepare` runs on the started instance first, to load a bank, say.
template <class Prepare = void (*)(TestHost&)>
void RenderVst(
    const std::vector<ScoreRun>& score, float sampleRate, int blockSize, std::vector<float>& left,
    std::vector<float>& right, Prepare prepare = [](TestHost&) {}) {
    FreshModule fresh;
    TestHost host(fresh.Module());
    ASSERT_NE(host.Create(), nullptr) << "the VST module creates an instance";
    host.Start(sampleRate, blockSize);
    prepare(host);
    PlayVst(host.effect, score, left, right);
}

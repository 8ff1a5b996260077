// The VST 2.4 module beside the CLAP one: the same score rendered, and the texts and bank it
// gives, for the tests that want both faces to agree.
#pragma once

#include "Score.h"
#include "TestHost.h"

#include <string>
#include <vector>

class VstReference {
public:
    VstReference(); // a started instance of the shared VST module, 44100 Hz
    bool Ready() const { return host.effect != nullptr; }

    // Plays `score` in blocks of `block` frames: the MIDI of each run between two parameter
    // changes with effProcessEvents, the run with processReplacing, then the change with
    // setParameter, as a VST host carries parameter changes at sample offsets.
    void Render(const Score& score, uint32_t frames, uint32_t block, std::vector<float>* left,
                std::vector<float>* right);
    // The display text and unit of parameter `index` after the host typed `text` into it.
    std::string TextAfterEntry(int index, const std::string& text);
    std::vector<uint8_t> Bank(); // effGetChunk of the bank
    void SetNormalized(int index, float value);

private:
    TestHost host;
};

// clap.audio-ports and clap.note-ports: one stereo output, one note input taking CLAP notes and
// MIDI. The instance plays the same signal into both channels, as in every face.
#include "ClapExtensions.h"

#include "FixedText.h"

namespace {
constexpr clap_id kMainOutput = 0;
constexpr clap_id kNoteInput = 0;
} // namespace

const clap_plugin_audio_ports kClapAudioPorts = {
    [](const clap_plugin*, bool isInput) { return isInput ? 0u : 1u; },
    [](const clap_plugin*, uint32_t index, bool isInput, clap_audio_port_info* info) {
        if (isInput || index != 0 || !info) return false;
        *info = {};
        info->id = kMainOutput;
        CopyFixedText(info->name, CLAP_NAME_SIZE, "Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = "stereo";
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    },
};

const clap_plugin_note_ports kClapNotePorts = {
    [](const clap_plugin*, bool isInput) { return isInput ? 1u : 0u; },
    [](const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info) {
        if (!isInput || index != 0 || !info) return false;
        *info = {};
        info->id = kNoteInput;
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        CopyFixedText(info->name, CLAP_NAME_SIZE, "Notes");
        return true;
    },
};

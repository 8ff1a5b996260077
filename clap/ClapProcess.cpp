// The audio thread's calls: a block rendered in runs between the events that need the core, and
// the editor's gestures handed to the host.
#include "ClapPlugin.h"

#include "IPluginBase.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr int kKeys = 128;

// A record of `type` only when the host's event is at least that long.
template <typename Record> const Record* As(const clap_event_header* event) {
    return event->size >= sizeof(Record) ? reinterpret_cast<const Record*>(event) : nullptr;
}

// The MIDI velocity a note's 0..1 stands for; a note on is never a note off (CLAP's rule).
uint8_t VelocityByte(double velocity, bool on) {
    const double clamped = std::isfinite(velocity) ? std::clamp(velocity, 0.0, 1.0) : 0.0;
    const long byte = std::lround(clamped * 127.0);
    return static_cast<uint8_t>(on ? std::max(byte, 1L) : byte);
}

uint8_t ChannelBits(int16_t channel) {
    return channel >= 0 && channel < 16 ? static_cast<uint8_t>(channel) : 0;
}

bool Push(const clap_output_events* out, const clap_event_header& event) {
    return out->try_push && out->try_push(out, &event);
}
} // namespace

int32_t ClapPlugin::Process(const clap_process* process) {
    EnterAudioRole();
    if (!process || !active || process->frames_count > spareChannel.size())
        return CLAP_PROCESS_ERROR;
    const uint32_t frames = process->frames_count;
    float* outputs[2] = {spareChannel.data(), spareChannel.data()};
    if (process->audio_outputs_count > 0 && process->audio_outputs) {
        clap_audio_buffer& port = process->audio_outputs[0];
        for (uint32_t c = 0; port.data32 && c < 2 && c < port.channel_count; ++c)
            if (port.data32[c]) outputs[c] = port.data32[c];
        port.constant_mask = 0;
    }
    runStart = 0;
    runCount = 0;
    const clap_input_events* in = process->in_events;
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i)
        ApplyEvent(in->get(in, i), frames, outputs);
    RenderRun(frames, outputs, true);
    if (process->out_events) SendGestures(process->out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::ApplyEvent(const clap_event_header* event, uint32_t frames, float** outputs) {
    if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    // A host's list is sorted; one that is not has a late event taken at the current run.
    const uint32_t time = std::clamp(event->time, runStart, frames);
    switch (event->type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
        if (auto* note = As<clap_event_note>(event))
            QueueNote(note, time, event->type == CLAP_EVENT_NOTE_ON);
        break;
    case CLAP_EVENT_NOTE_CHOKE:
        if (auto* note = As<clap_event_note>(event)) {
            RenderRun(time, outputs, false);
            core->ChokeNote(note->key);
        }
        break;
    case CLAP_EVENT_MIDI:
        if (auto* midi = As<clap_event_midi>(event))
            QueueMessage(time, midi->data[0], midi->data[1], midi->data[2]);
        break;
    case CLAP_EVENT_PARAM_VALUE:
        if (auto* value = As<clap_event_param_value>(event)) {
            RenderRun(time, outputs, false);
            ApplyParamValue(value);
        }
        break;
    default: // expressions, modulation, transport, SysEx and MIDI 2 do not reach this synth
        break;
    }
}

void ClapPlugin::QueueNote(const clap_event_note* note, uint32_t time, bool on) {
    const uint8_t status = (on ? kNoteOn : kNoteOff) | ChannelBits(note->channel);
    const uint8_t velocity = VelocityByte(note->velocity, on);
    if (note->key >= 0 && note->key < kKeys) {
        QueueMessage(time, status, static_cast<uint8_t>(note->key), velocity);
    } else if (note->key < 0 && !on) {
        // Any key: every one of them ends. A note on needs a key.
        for (int key = 0; key < kKeys; ++key)
            QueueMessage(time, status, static_cast<uint8_t>(key), velocity);
    }
}

void ClapPlugin::QueueMessage(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    if (runCount == kRunMessages) {
        // A flood: the core keeps what it is given for the run's render, in order.
        core->QueueMidiMessages(runMessages, runCount);
        runCount = 0;
    }
    MidiMessage& message = runMessages[runCount++];
    message.offset = static_cast<int32_t>(time - runStart);
    message.status = status;
    message.data1 = data1;
    message.data2 = data2;
}

void ClapPlugin::RenderRun(uint32_t time, float** outputs, bool blockEnd) {
    if (time <= runStart) {
        // Nothing to render: a block of no frames leaves its messages for the next one.
        if (blockEnd && runCount > 0) core->QueueMidiMessages(runMessages, runCount);
        return;
    }
    const auto frames = static_cast<int32_t>(time - runStart);
    // Inside a block, what is due at `time` itself waits for the next run, after the parameter or
    // choke that ended this one; at the block's end everything is played.
    int due = runCount;
    while (!blockEnd && due > 0 && runMessages[due - 1].offset >= frames)
        --due;
    float* run[2] = {outputs[0] + runStart, outputs[1] + runStart};
    core->ProcessFloat(nullptr, run, frames, runMessages, due, false);
    int kept = 0;
    for (int i = due; i < runCount; ++i, ++kept) {
        runMessages[kept] = runMessages[i];
        runMessages[kept].offset = 0;
    }
    runCount = kept;
    runStart = time;
}

void ClapPlugin::ApplyParamValue(const clap_event_param_value* event) {
    if (event->param_id >= static_cast<clap_id>(core->ParamCount())) return;
    const int index = static_cast<int>(event->param_id);
    // A stepped CLAP parameter's value truncates to its integer.
    const bool stepped = core->Param(index)->UsesIntegerSteps();
    core->SetParamPlain(index, stepped ? std::trunc(event->value) : event->value);
}

void ClapPlugin::Flush(const clap_input_events* in, const clap_output_events* out) {
    if (active) {
        EnterAudioRole();
    } else {
        ExpectMainThread();
    }
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* event = in->get(in, i);
        if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID ||
            event->type != CLAP_EVENT_PARAM_VALUE)
            continue;
        if (auto* value = As<clap_event_param_value>(event)) ApplyParamValue(value);
    }
    if (out) SendGestures(out);
}

void ClapPlugin::SendGestures(const clap_output_events* out) {
    // Cleared first: a gesture pushed while these go out asks for another flush.
    flushRequested.store(false);
    Gesture gesture;
    while (gestures.Peek(&gesture)) {
        bool sent = false;
        if (gesture.type == CLAP_EVENT_PARAM_VALUE) {
            clap_event_param_value event = {};
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, gesture.type, 0};
            event.param_id = gesture.param;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = gesture.plain;
            sent = Push(out, event.header);
        } else {
            clap_event_param_gesture event = {};
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, gesture.type, 0};
            event.param_id = gesture.param;
            sent = Push(out, event.header);
        }
        // A full list keeps the rest for the host's next call.
        if (!sent) break;
        gestures.Pop(&gesture);
    }
}

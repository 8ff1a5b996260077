// The real-time benchmark's LV2 face: the bundle instantiated through lilv, its control ports
// and MIDI written between runs, its state and programs called from another thread.
#include "BenchFace.h"
#include "Lv2Host.h"
#include "Lv2Names.h"
#include "ProgramsExtension.h"

#include <lv2/atom/util.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Parameter changes and notes collect in memory the plug-in's ports point to, and the next Process
// call plays them. Automate writes dsp.control, Chord appends to sequence, and Process runs the
// plug-in and then empties the sequence, so both must come before the Process call of their block.
// The host thread's methods work beside this on the saved state and the programs interface, and
// leave sequence alone. A failed creation shows only through Loaded, which a caller checks before
// using anything else.
class Lv2BenchInstance final : public BenchInstance {
public:
    Lv2BenchInstance(double sampleRate, int frames) : dsp(sampleRate, frames) {
        if (!dsp.Created()) return;
        const LilvPlugin* plugin = Lv2World::Get().Kolvane();
        lilv_plugin_get_port_ranges_float(plugin, minimum, maximum, nullptr);
        UridMap& urids = Lv2World::Get().Urids();
        // The URIDs must be mapped before StartSequence, which stamps sequenceType into the
        // buffer, and before the first chord, which uses midiType.
        sequenceType = urids.Map(LV2_ATOM__Sequence);
        midiType = urids.Map(LV2_MIDI__MidiEvent);
        programs = dsp.Programs();
        StartSequence();
        // One connection is enough for the MIDI port, because sequence is a member array whose
        // address stays the same for the life of the instance.
        lilv_instance_connect_port(dsp.Instance(), kolvane_lv2::kMidiPort, sequence);
        // Polyphonic, so that every chord note sounds; the state saved after the first run
        // holds it, so that loading it changes nothing of the sound.
        dsp.control[35] = 0.0f;
        std::vector<float> left(static_cast<size_t>(frames)), right(left);
        float* outputs[2] = {left.data(), right.data()};
        Process(outputs, frames);
        // Saved once and then only read, so each later restore brings back the same state however
        // often it runs.
        state = dsp.Save();
    }

    bool Loaded() const override { return dsp.Created(); }

    // Maps a position linearly onto the port's own range, using index as the port number: with a
    // range of -1 to 1, position 0.75 gives -1 + 2 * 0.75 = 0.5. The value takes effect at the
    // next run.
    void Automate(int index, float position) override {
        const auto port = static_cast<size_t>(index);
        dsp.control[port] = minimum[port] + (maximum[port] - minimum[port]) * position;
    }

    // Events in a sequence must stand in time order, so the note-offs at frame 0 go in first and
    // the note-ons follow at frames 0, 3, 6 and 9 for four keys. A key in both lists is thus
    // released before it starts again.
    void Chord(const int* offKeys, const int* onKeys, int count) override {
        for (int i = 0; i < count; ++i)
            AppendMidi(0, 0x80, offKeys[i], 0);
        for (int i = 0; i < count; ++i)
            AppendMidi(i * 3, 0x90, onKeys[i], 100);
    }

    void Process(float** outputs, int frames) override {
        LilvInstance* instance = dsp.Instance();
        lilv_instance_connect_port(instance, kolvane_lv2::kLeftPort, outputs[0]);
        lilv_instance_connect_port(instance, kolvane_lv2::kRightPort, outputs[1]);
        lilv_instance_run(instance, static_cast<uint32_t>(frames));
        // Without this reset the next run would play the same events again, and the buffer would
        // fill up.
        StartSequence();
    }

    // Returns false when there is no UI descriptor or the UI fails to instantiate. The
    // instance-access feature hands the UI a direct pointer to the running plug-in, so the editor
    // has to be closed before this object goes away.
    bool OpenEditor(void* parent) override {
        if (!ui.descriptor) return false;
        LV2_Feature parentFeature = {LV2_UI__parent, parent};
        LV2_Feature access = {LV2_INSTANCE_ACCESS_URI, dsp.Handle()};
        // The list ends with a null pointer, as LV2 requires. It and the two local features exist
        // only until this function returns.
        const LV2_Feature* features[] = {dsp.Features()[0], &parentFeature, &access, nullptr};
        LV2UI_Widget widget = nullptr;
        uiHandle = ui.descriptor->instantiate(ui.descriptor, ui.uri.c_str(), ui.bundle.c_str(),
                                              IgnoreWrite, this, &widget, features);
        return uiHandle != nullptr;
    }

    void CloseEditor() override {
        // A null handle makes this a no-op, so closing twice or without an open editor is
        // harmless.
        if (uiHandle) ui.descriptor->cleanup(uiHandle);
        uiHandle = nullptr;
    }

    void LoadBank(CallTimes& times) override {
        times.Time("restore", [&] { dsp.Restore(state); });
    }

    // Selection and restore (the program it is on, its own state), and the save a host makes
    // when it stores the project. LV2 hosts write control ports only between runs.
    void HostRound(CallTimes& times, unsigned) override {
        if (programs) {
            // Read just before the timed call and outside its time, so that the selection picks
            // the program already in use.
            const auto program = static_cast<uint32_t>(dsp.CurrentProgram());
            times.Time("select_program",
                       [&] { programs->select_program(dsp.Handle(), 0, program); });
        }
        times.Time("restore", [&] { dsp.Restore(state); });
        times.Time("save", [&] { saved = dsp.Save(); });
    }

    // The calls capture this, so the list must not outlive the instance. Unlike HostRound,
    // select_program here moves through programs 0 to 23 and starts over, so call 24 selects 0
    // again.
    std::vector<HostCall> HostCalls() override {
        if (!programs)
            return {{"restore", [this](int) { dsp.Restore(state); }},
                    {"save", [this](int) { saved = dsp.Save(); }}};
        return {
            {"select_program",
             [this](int n) {
                 programs->select_program(dsp.Handle(), 0, static_cast<uint32_t>(n % 24));
             }},
            {"restore", [this](int) { dsp.Restore(state); }},
            {"save", [this](int) { saved = dsp.Save(); }},
            {"get_program",
             [this](int n) {
                 programs->get_program(dsp.Handle(), static_cast<uint32_t>(n % 128));
             }},
        };
    }

    // A bundle without the programs extension (an older build) is probed with saves.
    void ProbeCall() override {
        if (programs)
            programs->get_program(dsp.Handle(), 0);
        else
            probed = dsp.Save();
    }

private:
    static constexpr size_t kSequenceBytes = 4096;

    // Drops what the editor writes to ports, so an open editor does not change dsp.control behind
    // the automation.
    static void IgnoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

    void StartSequence() {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence);
        seq->atom.type = sequenceType;
        // An atom's size leaves out its own header, so an empty sequence has the size of its body
        // struct, 8 bytes, and not 0.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }

    void AppendMidi(int frame, int status, int data1, int data2) {
        // The three MIDI bytes must directly follow the event header, because the append copies
        // header and body as one block.
        struct {
            LV2_Atom_Event event;
            uint8_t bytes[3];
        } midi = {};
        midi.event.time.frames = frame;
        midi.event.body.type = midiType;
        midi.event.body.size = 3;
        midi.bytes[0] = static_cast<uint8_t>(status);
        midi.bytes[1] = static_cast<uint8_t>(data1);
        midi.bytes[2] = static_cast<uint8_t>(data2);
        // The capacity counts the bytes after the atom header, 4096 - 8 = 4088. Each event takes
        // 16 + 3 bytes padded to 24, so a change of four keys brings the size to 8 + 8 * 24 = 200.
        // An event that does not fit is not added.
        lv2_atom_sequence_append_event(reinterpret_cast<LV2_Atom_Sequence*>(sequence),
                                       kSequenceBytes - sizeof(LV2_Atom), &midi.event);
    }

    Lv2Instance dsp;
    UiLibrary ui;
    LV2UI_Handle uiHandle = nullptr;
    const lv2_programs::Interface* programs = nullptr;
    float minimum[kolvane_lv2::kPortCount] = {};
    float maximum[kolvane_lv2::kPortCount] = {};
    LV2_URID sequenceType = 0;
    LV2_URID midiType = 0;
    // Atoms need 64-bit alignment, which a plain byte array does not promise.
    alignas(8) uint8_t sequence[kSequenceBytes] = {};
    StateProperties state; // the instance's own, saved once
    StateProperties saved;
    // Kept apart from saved because the probe thread may write it while a timed save writes the
    // other.
    StateProperties probed;
};
} // namespace

BenchFace Lv2Face() {
    return {"LV2", [](double sampleRate, int frames) {
                return std::unique_ptr<BenchInstance>(new Lv2BenchInstance(sampleRate, frames));
            }};
}

// The lilv test host.
#include "Lv2Host.h"

#include "Lv2Names.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <cstring>
#include <dlfcn.h>

namespace {
// Hosts the plug-in through lilv: one world per process finds it, and an instance gets its
// features, has its control ports connected once, then takes MIDI and renders run by run. Messages
// gather in a pending sequence that Prepare hands over for Process to play. State passes through
// the Store and Retrieve callbacks to and from a map keyed by URI, and the current program and its
// values are read out of such a save. The instances share the world's URID map.
constexpr size_t kSequenceBytes = 512 * 1024; // room for a flood of 10,000 events

LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                       uint32_t type, uint32_t flags) {
    // The handle must point to exactly the pair type that Save builds; Retrieve's pair differs in
    // its const map.
    auto* saved = static_cast<std::pair<UridMap*, StateProperties*>*>(handle);
    StateProperty& property = (*saved->second)[saved->first->Unmap(key)];
    const auto* bytes = static_cast<const uint8_t*>(value);
    // Copies the bytes, since the plug-in's buffer need only last for this call; a key stored
    // twice keeps the later value.
    property.bytes.assign(bytes, bytes + size);
    property.type = type;
    property.flags = flags;
    return LV2_STATE_SUCCESS;
}

const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) {
    auto* saved = static_cast<std::pair<UridMap*, const StateProperties*>*>(handle);
    auto found = saved->second->find(saved->first->Unmap(key));
    // A missing key leaves size, type and flags unwritten, so the null result is the only signal.
    if (found == saved->second->end()) return nullptr;
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = found->second.flags;
    // Points into the caller's map, which Restore holds by reference until the plug-in's restore
    // returns.
    return found->second.bytes.data();
}
} // namespace

UridMap::UridMap() {
    // The C callbacks have no object of their own, so the handle carries this one; its address
    // must stay fixed while a plug-in holds the feature.
    map.handle = this;
    map.map = [](LV2_URID_Map_Handle self, const char* uri) {
        return static_cast<UridMap*>(self)->Map(uri);
    };
    unmap.handle = this;
    unmap.unmap = [](LV2_URID_Unmap_Handle self, LV2_URID urid) {
        return static_cast<UridMap*>(self)->Unmap(urid);
    };
}

LV2_URID UridMap::Map(const char* uri) {
    std::lock_guard<std::mutex> hold(lock);
    // A known URI gets its earlier URID back, so equal URIs compare equal as numbers.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    // The size after appending is the new URID: the third URI lands in uris[2] and gets 3.
    // Counting from 1 keeps 0 free, which LV2 reserves for no URID.
    return static_cast<LV2_URID>(uris.size());
}

const char* UridMap::Unmap(LV2_URID urid) {
    std::lock_guard<std::mutex> hold(lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

Lv2World& Lv2World::Get() {
    // Built on the first call, and the language makes concurrent first calls wait for that one
    // construction.
    static Lv2World world;
    return world;
}

Lv2World::Lv2World() : world(lilv_world_new()) {
    lilv_world_load_all(world);
    LilvNode* uri = Uri(KOLVANE_LV2_URI);
    // The plugin pointer belongs to the world, so only the URI node is freed here.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
}

Lv2Instance::Lv2Instance(double sampleRate, int maxBlock, const LV2_Feature* extra) {
    Lv2World& world = Lv2World::Get();
    // Leaves instance null, which Created reports as false.
    if (!world.Kolvane()) return;
    UridMap& urids = world.Urids();
    mapFeature = {LV2_URID__map, urids.MapFeature()};
    unmapFeature = {LV2_URID__unmap, urids.UnmapFeature()};
    // The list points at members rather than locals because Save and Restore offer the same
    // features again later; `extra` must live as long for the same reason.
    features = {&mapFeature, &unmapFeature};
    if (maxBlock > 0) {
        maxBlockLength = maxBlock;
        // The option stores a pointer to maxBlockLength, not the number. The second entry stays
        // zeroed and ends the array.
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      urids.Map(LV2_BUF_SIZE__maxBlockLength),
                      sizeof(int32_t),
                      urids.Map(LV2_ATOM__Int),
                      &maxBlockLength};
        optionsFeature = {LV2_OPTIONS__options, options};
        features.push_back(&optionsFeature);
    }
    if (extra) features.push_back(extra);
    // LV2 finds the end of the feature list by this null.
    features.push_back(nullptr);
    instance = lilv_plugin_instantiate(world.Kolvane(), sampleRate, features.data());
    if (!instance) return;
    // The host's ports start at the defaults the description gives.
    std::vector<float> defaults(lilv_plugin_get_num_ports(world.Kolvane()));
    lilv_plugin_get_port_ranges_float(world.Kolvane(), nullptr, nullptr, defaults.data());
    // Ports 0 to 37 are the controls. Their addresses never change, so one connection lasts; ports
    // 38 to 40 are connected in Prepare.
    for (int i = 0; i < 38; ++i) {
        control[static_cast<size_t>(i)] = defaults[static_cast<size_t>(i)];
        lilv_instance_connect_port(instance, static_cast<uint32_t>(i),
                                   &control[static_cast<size_t>(i)]);
    }
    sequence.assign(kSequenceBytes, 0);
    running.assign(kSequenceBytes, 0);
    // Zeroed bytes are not yet a sequence: this writes the type and size that later appends rely
    // on.
    Midi(-1, 0, 0, 0); // an empty sequence
    lilv_instance_activate(instance);
}

Lv2Instance::~Lv2Instance() {
    if (!instance) return;
    // Activation is undone before the free, while the connected buffers, being members, still
    // exist.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2Instance::SetControl(const char* symbol, float value) {
    LilvNode* name = lilv_new_string(Lv2World::Get().World(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(Lv2World::Get().Kolvane(), name);
    lilv_node_free(name);
    // An unknown symbol changes nothing. The symbol must name a control port, as the index goes
    // straight into the 38 values.
    if (port) control[lilv_port_get_index(Lv2World::Get().Kolvane(), port)] = value;
}

float Lv2Instance::Control(const char* symbol) const {
    LilvNode* name = lilv_new_string(Lv2World::Get().World(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(Lv2World::Get().Kolvane(), name);
    lilv_node_free(name);
    // An unknown symbol reads as 0, the same as a port that holds 0.
    return port ? control[lilv_port_get_index(Lv2World::Get().Kolvane(), port)] : 0.0f;
}

void Lv2Instance::Midi(int frame, uint8_t status, uint8_t data1, uint8_t data2) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    UridMap& urids = Lv2World::Get().Urids();
    if (frame < 0) { // start an empty sequence
        seq->atom.type = urids.Map(LV2_ATOM__Sequence);
        // An atom's size leaves out its own header, so an empty sequence counts just the body's
        // unit and pad, 8 bytes.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        return;
    }
    struct {
        LV2_Atom_Event event;
        uint8_t bytes[8];
    } midi = {};
    midi.event.time.frames = frame;
    midi.event.body.type = urids.Map(LV2_MIDI__MidiEvent);
    midi.event.body.size = 3;
    midi.bytes[0] = status;
    midi.bytes[1] = data1;
    midi.bytes[2] = data2;
    // The capacity leaves out the atom header, as the size does. A message takes 16 bytes of event
    // header and 3 of data, padded to 24, so 10,000 of them need 240,000 of the 524,288 bytes. One
    // that does not fit is not appended.
    lv2_atom_sequence_append_event(seq, static_cast<uint32_t>(sequence.size() - sizeof(LV2_Atom)),
                                   &midi.event);
}

void Lv2Instance::Run(int frames) {
    Prepare(frames);
    Process(frames);
}

void Lv2Instance::Prepare(int frames) {
    left.assign(static_cast<size_t>(frames), 0.0f);
    right.assign(static_cast<size_t>(frames), 0.0f);
    // Copy first, then empty the pending sequence: each message is delivered once, and messages
    // added later wait for the next Prepare.
    running = sequence;
    Midi(-1, 0, 0, 0);
    lilv_instance_connect_port(instance, 38, running.data());
    // Resizing may have moved the outputs, so they are connected anew each time.
    lilv_instance_connect_port(instance, 39, left.data());
    lilv_instance_connect_port(instance, 40, right.data());
}

void Lv2Instance::Process(int frames) {
    // `frames` must not exceed what Prepare was given, since the outputs are only that long.
    lilv_instance_run(instance, static_cast<uint32_t>(frames));
}

StateProperties Lv2Instance::Save() {
    StateProperties saved;
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (!state) return saved;
    std::pair<UridMap*, StateProperties*> target(&Lv2World::Get().Urids(), &saved);
    // The pair is a local, which is enough because Store is called only during save.
    state->save(Handle(), Store, &target, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                features.data());
    return saved;
}

int Lv2Instance::Restore(const StateProperties& properties) {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    // Without a state interface the result is -1; otherwise it is the plug-in's own status, 0 for
    // success.
    if (!state) return -1;
    std::pair<UridMap*, const StateProperties*> source(&Lv2World::Get().Urids(), &properties);
    return state->restore(Handle(), Retrieve, &source, 0, features.data());
}

int Lv2Instance::CurrentProgram() {
    const StateProperties saved = Save();
    auto found = saved.find(KOLVANE_LV2_PROGRAM_KEY);
    // Stays -1 when the property is absent or is not four bytes long.
    int32_t program = -1;
    if (found != saved.end() && found->second.bytes.size() == sizeof program)
        std::memcpy(&program, found->second.bytes.data(), sizeof program);
    return program;
}

std::vector<double> Lv2Instance::Values() {
    const StateProperties saved = Save();
    auto bank = saved.find(KOLVANE_LV2_BANK_KEY);
    auto program = saved.find(KOLVANE_LV2_PROGRAM_KEY);
    if (bank == saved.end() || program == saved.end() || program->second.bytes.size() != 4)
        return {};
    int32_t current = 0;
    // Copied rather than cast, because a byte buffer promises no int32_t alignment.
    std::memcpy(&current, program->second.bytes.data(), sizeof current);
    return ProgramValues(bank->second.bytes, current);
}

void Lv2Instance::DisconnectControls() {
    for (uint32_t i = 0; i < kParamCount; ++i)
        lilv_instance_connect_port(instance, i, nullptr);
}

const lv2_programs::Interface* Lv2Instance::Programs() const {
    return static_cast<const lv2_programs::Interface*>(
        lilv_instance_get_extension_data(instance, KOLVANE_LV2_PROGRAMS_INTERFACE));
}

std::vector<double> ProgramValues(const std::vector<uint8_t>& bank, int program) {
    // The header, then per record: a 32-bit name length, the name, a used flag, and for a used
    // slot one double per parameter.
    size_t pos = 8;
    // Five bytes are the least a record can take: the length and the flag of a nameless free slot.
    for (int record = 0; pos + 5 <= bank.size(); ++record) {
        int32_t length = 0;
        std::memcpy(&length, bank.data() + pos, sizeof length);
        pos += 4 + static_cast<size_t>(length);
        // A negative length would wrap when made unsigned, so it is refused before pos is used.
        // With length 12 in the first record, pos goes from 8 to 24, the flag is there, and the
        // values begin at 25.
        if (length < 0 || pos >= bank.size()) return {};
        const bool used = bank[pos++] != 0;
        if (!used) {
            if (record == program) return {};
            // A free slot stores no values, so the next record starts right after its flag.
            continue;
        }
        const size_t bytes = sizeof(double) * kParamCount;
        if (pos + bytes > bank.size()) return {};
        if (record == program) {
            std::vector<double> values(kParamCount);
            std::memcpy(values.data(), bank.data() + pos, bytes);
            return values;
        }
        pos += bytes;
    }
    // Reached when the bank has no record of that number, a negative one included.
    return {};
}

UiLibrary::UiLibrary() {
    const LilvPlugin* plugin = Lv2World::Get().Kolvane();
    if (!plugin) return;
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    char* folder = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
    // Copied into a string now, because the node goes when uis is freed.
    uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
    bundle = folder;
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call.
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    lilv_free(path);
    lilv_free(folder);
    lilv_uis_free(uis);
    auto entry =
        library ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"))
                : nullptr;
    descriptor = entry ? entry(0) : nullptr;
}

UiLibrary::~UiLibrary() {
    // The descriptor's functions are code in this library, so it must not be used after this
    // object is gone.
    if (library) dlclose(library);
}

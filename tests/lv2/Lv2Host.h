// A small LV2 host for tests on lilv: finds Kolvane.lv2 on LV2_PATH, runs instances, keeps state.
#pragma once

#include "ProgramsExtension.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The host's URID map and unmap; any thread.
class UridMap {
public:
    UridMap();
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid);
    LV2_URID_Map* MapFeature() { return &map; }
    LV2_URID_Unmap* UnmapFeature() { return &unmap; }

private:
    std::mutex lock;
    std::vector<std::string> uris; // URID n is uris[n - 1]
    LV2_URID_Map map;
    LV2_URID_Unmap unmap;
};

// The world of a test process: every bundle on LV2_PATH, loaded once.
class Lv2World {
public:
    static Lv2World& Get();
    LilvWorld* World() { return world; }
    const LilvPlugin* Kolvane() const { return plugin; } // null when the bundle is not found
    UridMap& Urids() { return urids; }
    LilvNode* Uri(const char* uri) { return lilv_new_uri(world, uri); } // caller frees

private:
    Lv2World();
    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
};

// One stored state property, as the plug-in handed it to the host.
struct StateProperty {
    std::vector<uint8_t> bytes;
    LV2_URID type = 0;
    uint32_t flags = 0;
};
using StateProperties = std::map<std::string, StateProperty>; // by key URI

// The values of `program`'s record in a saved bank (the current program's record holds the
// current values); empty when the bank ends before it or the slot is free.
std::vector<double> ProgramValues(const std::vector<uint8_t>& bank, int program);

// One running instance with its ports connected to buffers of its own.
class Lv2Instance {
public:
    // maxBlock > 0 announces bufsz:maxBlockLength through the options feature; `extra` is one
    // more feature to offer.
    explicit Lv2Instance(double sampleRate = 44100.0, int maxBlock = 0,
                         const LV2_Feature* extra = nullptr);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool Created() const { return instance != nullptr; }
    LilvInstance* Instance() const { return instance; }
    LV2_Handle Handle() const { return lilv_instance_get_handle(instance); }
    const LV2_Feature* const* Features() const { return features.data(); }

    // Control port values as the host holds them; set before Run.
    float control[38] = {};
    void SetControl(const char* symbol, float value);
    float Control(const char* symbol) const;

    // A MIDI message for the next Run at `frame`; messages must come in time order.
    void Midi(int frame, uint8_t status, uint8_t data1, uint8_t data2);
    // Runs `frames` frames; the outputs hold them afterwards.
    void Run(int frames);
    // Run in two steps, so that a test can watch the plug-in's part alone: Prepare sizes the
    // outputs and hands over the pending MIDI, Process is the plug-in's run.
    void Prepare(int frames);
    void Process(int frames);
    std::vector<float> left, right;

    // The plug-in's state interface, driven directly with the host's own store and retrieve.
    StateProperties Save();
    int Restore(const StateProperties& properties);
    // The current program and the values the instance holds, read from a saved state.
    int CurrentProgram();
    std::vector<double> Values();

    // Leaves the control ports unconnected, so that only state and programs set the values.
    void DisconnectControls();

    // The plug-in's programs extension; null when it offers none.
    const lv2_programs::Interface* Programs() const;

private:
    LilvInstance* instance = nullptr;
    int32_t maxBlockLength = 0;
    LV2_Options_Option options[2] = {};
    LV2_Feature mapFeature = {};
    LV2_Feature unmapFeature = {};
    LV2_Feature optionsFeature = {};
    std::vector<const LV2_Feature*> features;
    std::vector<uint8_t> sequence; // an atom sequence with the pending MIDI events
    std::vector<uint8_t> running;  // the sequence handed to the plug-in during a run
};

// The plug-in's UI library as a host loads it: from the path lilv gives for the plug-in's UI.
class UiLibrary {
public:
    UiLibrary();
    ~UiLibrary();
    UiLibrary(const UiLibrary&) = delete;
    UiLibrary& operator=(const UiLibrary&) = delete;

    const LV2UI_Descriptor* descriptor = nullptr; // null when it did not load
    std::string uri, bundle;

private:
    void* library = nullptr;
};

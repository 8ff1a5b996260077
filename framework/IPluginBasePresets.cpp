// Program slots of a plug-in instance: filling, defining, selecting, naming and recording.
#include "IPluginBase.h"

#include "FixedText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Stands for "no value given" in a preset definition; such a parameter keeps its current value.
constexpr double kUnsetPresetValue = 9.999e-08;
constexpr const char* kUserPresetName = "user preset";
constexpr int kValueBytes = 8; // a value is stored as one double

// Replaces a slot's values with `values`, in storage of their size.
void StoreValues(IStateChunk& state, const IStateChunk& values) {
    IStateChunk compact(kPresetStateGrowth);
    if (compact.Append(values.Data(), values.Size())) state.Swap(compact);
}
} // namespace

int IPluginBase::FirstFreePresetSlot() const {
    // Straight over the slots: every program an instance defines while it is built asks this.
    for (size_t i = 0; i < presets.size(); ++i) {
        if (!presets[i].initialized) return static_cast<int>(i);
    }
    return -1;
}

void IPluginBase::FillEmptyPresets(const char* name, int count) {
    // Every slot filled takes the current values and the same name: both are made once, and the
    // free slots are found in one pass.
    IStateChunk values(kPresetStateGrowth);
    SerializeParams(&values);
    char slotName[kPresetNameSize];
    CopyFixedText(slotName, kPresetNameSize, name ? name : "Empty");
    const size_t nameBytes = std::strlen(slotName) + 1;
    int filled = 0;
    for (IPresetSlot& slot : presets) {
        if (filled == count) break;
        if (slot.initialized) continue;
        slot.initialized = true;
        std::memcpy(slot.name, slotName, nameBytes);
        StoreValues(slot.state, values);
        ++filled;
    }
}

void IPluginBase::DefinePreset(const char* name, int count, const PresetValue* pairs) {
    int index = FirstFreePresetSlot();
    if (index < 0) return;
    IPresetSlot& slot = presets[static_cast<size_t>(index)];
    slot.initialized = true;
    CopyFixedText(slot.name, kPresetNameSize, name);
    std::vector<double> values(static_cast<size_t>(ParamCount()), kUnsetPresetValue);
    for (int n = 0; pairs && n < count; ++n) {
        if (Param(pairs[n].index)) values[static_cast<size_t>(pairs[n].index)] = pairs[n].value;
    }
    IStateChunk state(kPresetStateGrowth);
    for (int i = 0; i < ParamCount(); ++i) {
        double v = values[static_cast<size_t>(i)];
        state.AppendDouble(v == kUnsetPresetValue ? Param(i)->Value() : v);
    }
    slot.state.Swap(state);
}

void IPluginBase::DefinePreset(const char* name, const IStateChunk& values) {
    int index = FirstFreePresetSlot();
    if (index < 0 || values.Size() != ParamCount() * kValueBytes) return;
    IPresetSlot& slot = presets[static_cast<size_t>(index)];
    slot.initialized = true;
    CopyFixedText(slot.name, kPresetNameSize, name);
    StoreValues(slot.state, values);
}

bool IPluginBase::SelectPreset(int index) {
    if (index < 0 || index >= PresetCount()) return false;
    IPresetSlot& slot = presets[static_cast<size_t>(index)];
    bool loaded = false;
    if (slot.initialized) {
        loaded = UnserializeParams(&slot.state, 0) > 0;
    } else {
        // A slot freed by a bank becomes a new user program holding the current values.
        int named = 0;
        // Counts the names containing the text, so with "user preset 1" and "user preset 2"
        // present the new program becomes "user preset 3".
        for (const IPresetSlot& other : presets) {
            if (std::strstr(other.name, kUserPresetName)) ++named;
        }
        slot.initialized = true;
        std::snprintf(slot.name, kPresetNameSize, "%s %d", kUserPresetName, named + 1);
        slot.state.Clear();
        loaded = SerializeParams(&slot.state);
    }
    // The selection moves only after success; a failed load leaves currentPreset as it was and
    // announces nothing.
    if (loaded) {
        currentPreset = index;
        ProgramsChanged();
        RefreshControlsFromParams();
    }
    return loaded;
}

// Gives an empty text, never null, for an index out of range.
const char* IPluginBase::PresetName(int index) const {
    const IPresetSlot* slot = Preset(index);
    return slot ? slot->name : "";
}

// Overwrites the selected program with the current parameter values; a null or empty name keeps
// the old one.
void IPluginBase::ModifyCurrentPreset(const char* name) {
    if (currentPreset < 0 || currentPreset >= PresetCount()) return;
    IPresetSlot& slot = presets[static_cast<size_t>(currentPreset)];
    slot.state.Clear();
    SerializeParams(&slot.state);
    if (name && name[0] != '\0') CopyFixedText(slot.name, kPresetNameSize, name);
}

const IPresetSlot* IPluginBase::Preset(int index) const {
    return index >= 0 && index < PresetCount() ? &presets[static_cast<size_t>(index)] : nullptr;
}

// State of a plug-in instance as bytes: parameter values, program records and host chunks.
#include "IPluginBase.h"

#include "FixedText.h"
#include "FloatMode.h"

#include <cstring>
#include <vector>

namespace {
// Reads a record's name (32-bit length, then the bytes) into name; returns the position after
// it, or -1 when the length is negative or runs past the data. A longer name than the slot
// holds is cut and the rest skipped.
int32_t ReadPresetName(const IStateChunk& chunk, int32_t pos, char* name) {
    int32_t length = 0;
    pos = chunk.ReadInt32(&length, pos);
    if (pos < 0 || length < 0 || int64_t{pos} + length > chunk.Size()) return -1;
    CopyFixedText(name, kPresetNameSize, reinterpret_cast<const char*>(chunk.Data() + pos), length);
    return pos + length;
}

// The host's bytes into `copy`, read from there on without the lock; false when it cannot grow
// to them.
bool CopyHostBytes(const void* bytes, int32_t count, IStateChunk* copy) {
    if (!copy->Resize(count)) return false;
    if (count > 0) std::memcpy(copy->Data(), bytes, static_cast<size_t>(count));
    return true;
}
} // namespace

// One program record of a bank as read, in the order UnserializePresets reads it.
struct IPluginBase::StagedRecord {
    char name[kPresetNameSize] = {};
    bool initialized = false;
    const double* values = nullptr;        // as stored, one per parameter (in StagedBank::values)
    IStateChunk state{kPresetStateGrowth}; // when initialized: the slot's new state, clamped
};

// Each record's state is built here and swapped into its slot under the lock; the slots' old
// storage goes with the staging after the lock is released.
struct IPluginBase::StagedBank {
    std::vector<StagedRecord> records; // one per program slot
    std::vector<double> values;        // every record's values, one block of ParamCount each
};

void IPluginBase::WriteChunkHeader(IStateChunk* chunk) {
    if (!chunk) return;
    chunk->Clear();
    chunk->AppendInt32(static_cast<int32_t>(kChunkMagic));
    chunk->AppendInt32(kChunkVersion);
}

int32_t IPluginBase::ReadChunkHeader(const IStateChunk* chunk, int32_t* pos) {
    if (!chunk || !pos) return 0;
    int32_t magic = 0;
    if (chunk->ReadInt32(&magic, *pos) < 0 || static_cast<uint32_t>(magic) != kChunkMagic) {
        return 0; // no header: the data is read from its first byte
    }
    int32_t chunkVersion = 0;
    if (chunk->ReadInt32(&chunkVersion, *pos + 4) < 0) {
        *pos = -1;
        return 0;
    }
    *pos += 8;
    return chunkVersion;
}

bool IPluginBase::SerializeParams(IStateChunk* chunk) {
    if (!chunk) return false;
    LockGuard hold(stateLock);
    bool appended = true;
    for (size_t i = 0; i < params.size() && appended; ++i) {
        appended = chunk->AppendDouble(params[i].Value());
    }
    return appended;
}

int32_t IPluginBase::UnserializeParams(const IStateChunk* chunk, int32_t pos) {
    if (!chunk) return -1;
    LockGuard hold(stateLock);
    for (size_t i = 0; i < params.size() && pos >= 0; ++i) {
        double v = 0.0;
        int32_t next = chunk->ReadDouble(&v, pos);
        if (next < 0) v = 0.0;
        pos = next;
        params[i].SetClamped(v); // the parameter where the data ends gets 0, clamped
    }
    NotifyAllParamsChanged();
    return pos;
}

bool IPluginBase::SerializePresets(IStateChunk* chunk) {
    if (!chunk) return false;
    bool appended = true;
    for (size_t i = 0; i < presets.size() && appended; ++i) {
        const IPresetSlot& slot = presets[i];
        int32_t length = static_cast<int32_t>(std::strlen(slot.name));
        appended = chunk->AppendInt32(length) && chunk->Append(slot.name, length) &&
                   chunk->AppendByte(slot.initialized ? 1 : 0);
        if (appended && slot.initialized) {
            appended = chunk->Append(slot.state.Data(), slot.state.Size());
        }
    }
    return appended;
}

int32_t IPluginBase::UnserializePresets(const IStateChunk* chunk, int32_t pos) {
    if (!chunk) return -1;
    StagedBank bank;
    pos = StageBank(*chunk, pos, &bank);
    if (pos < 0) return -1; // a bank that ends early changes nothing
    LockGuard hold(stateLock);
    ApplyStagedBank(bank, currentPreset);
    return pos;
}

int32_t IPluginBase::StageBank(const IStateChunk& chunk, int32_t pos, StagedBank* bank) const {
    const size_t count = static_cast<size_t>(ParamCount());
    bank->records.reserve(static_cast<size_t>(PresetCount()));
    bank->values.assign(count * static_cast<size_t>(PresetCount()), 0.0);
    for (int i = 0; i < PresetCount() && pos >= 0; ++i) {
        StagedRecord& record = bank->records.emplace_back();
        pos = ReadPresetName(chunk, pos, record.name);
        uint8_t flag = 0;
        pos = chunk.Read(&flag, 1, pos);
        record.initialized = flag != 0;
        if (pos < 0 || !record.initialized) continue;
        double* values = &bank->values[count * static_cast<size_t>(i)];
        record.values = values;
        for (size_t p = 0; p < count && pos >= 0; ++p)
            pos = chunk.ReadDouble(&values[p], pos);
        for (size_t p = 0; p < count && pos >= 0; ++p)
            if (!record.state.AppendDouble(params[p].Clamped(values[p]))) pos = -1;
    }
    return pos;
}

void IPluginBase::ApplyStagedBank(StagedBank& bank, int selectIndex) {
    const StagedRecord* lastLoaded = nullptr;
    const StagedRecord* loadedBefore = nullptr;
    for (size_t i = 0; i < bank.records.size(); ++i) {
        StagedRecord& record = bank.records[i];
        IPresetSlot& slot = presets[i];
        CopyFixedText(slot.name, kPresetNameSize, record.name);
        slot.initialized = record.initialized;
        if (!record.initialized) continue;
        slot.state.Swap(record.state);
        loadedBefore = lastLoaded;
        lastLoaded = &record;
    }
    // Selecting the program loads its values again unless its slot is free; the loads before it
    // that ParamChanged must still see are at most the last two.
    const IPresetSlot* selected = Preset(selectIndex);
    bool selectLoads = selected && selected->initialized;
    if (loadedBefore && !selectLoads) LoadStagedValues(*loadedBefore);
    if (lastLoaded) LoadStagedValues(*lastLoaded);
    SelectPreset(selectIndex);
}

void IPluginBase::LoadStagedValues(const StagedRecord& record) {
    for (int p = 0; p < ParamCount(); ++p)
        params[static_cast<size_t>(p)].SetClamped(record.values[p]);
    NotifyAllParamsChanged();
}

int32_t IPluginBase::GetStateChunk(bool isProgram, IStateChunk* buffer, void** data) {
    if (!data || !buffer) return 0;
    WriteChunkHeader(buffer);
    bool written = false;
    if (isProgram) {
        written = SerializeParams(buffer);
    } else {
        ModifyCurrentPreset(nullptr);
        written = SerializePresets(buffer);
    }
    if (!written || buffer->Size() <= 0) return 0;
    *data = buffer->Data();
    return buffer->Size();
}

int IPluginBase::SetStateChunk(bool isProgram, IStateChunk* buffer, const void* bytes,
                               int32_t count) {
    if (!bytes || !buffer || count < 0) return 0;
    // Without the lock: the copy of the host's bytes, and the reading and checking of all of
    // them. A size the copy cannot grow to, or bytes that end before the state does, are
    // refused before any value changes. A host handing back the bytes it was given is reading
    // its own: they stay valid until its next request of this kind.
    IStateChunk copy;
    if (!CopyHostBytes(bytes, count, &copy)) return 0;
    int32_t pos = 0;
    int32_t chunkVersion = ReadChunkHeader(&copy, &pos);
    bool isBank = !isProgram && chunkVersion >= kChunkVersion;
    StagedBank bank;
    if (isBank) {
        pos = StageBank(copy, pos, &bank);
    } else if (pos >= 0 && int64_t{copy.Size()} - pos < int64_t{8} * ParamCount()) {
        pos = -1; // a program chunk holds every value
    }
    if (pos < 0) return 0;

    FloatModeScope mode;
    LockGuard hold(stateLock);
    buffer->Swap(copy); // the buffer keeps the host's bytes; its old storage goes with `copy`
    if (isBank) {
        ApplyStagedBank(bank, currentPreset);
    } else {
        UnserializeParams(buffer, pos);
        ModifyCurrentPreset(nullptr);
    }
    RefreshControlsFromParams();
    return 1;
}

bool IPluginBase::SaveState(bool isProgram, IStateChunk* out) {
    if (!out) return false;
    FloatModeScope mode;
    LockGuard hold(stateLock);
    void* data = nullptr;
    return GetStateChunk(isProgram, out, &data) > 0;
}

bool IPluginBase::SaveBankAndProgram(IStateChunk* out) {
    if (!out) return false;
    FloatModeScope mode;
    LockGuard hold(stateLock);
    void* data = nullptr;
    return GetStateChunk(false, out, &data) > 0 && out->AppendInt32(currentPreset);
}

int32_t IPluginBase::StageHeaderedBank(const void* bytes, int32_t count, IStateChunk* copy,
                                       StagedBank* bank) const {
    if (!bytes || count < 0 || !CopyHostBytes(bytes, count, copy)) return -1;
    int32_t pos = 0;
    if (ReadChunkHeader(copy, &pos) < kChunkVersion || pos < 0) return -1;
    return StageBank(*copy, pos, bank);
}

bool IPluginBase::LoadBank(const void* bytes, int32_t count, int program) {
    if (program >= PresetCount()) return false;
    IStateChunk copy;
    StagedBank bank;
    // Bytes past the bank are not what SaveState wrote: the whole input is refused.
    if (StageHeaderedBank(bytes, count, &copy, &bank) != count) return false;
    InstallBank(bank, program);
    return true;
}

bool IPluginBase::LoadBankAndProgram(const void* bytes, int32_t count) {
    IStateChunk copy;
    StagedBank bank;
    int32_t pos = StageHeaderedBank(bytes, count, &copy, &bank);
    int32_t program = -1;
    if (pos < 0 || copy.ReadInt32(&program, pos) != copy.Size()) return false;
    if (program < 0 || program >= PresetCount()) return false;
    InstallBank(bank, program);
    return true;
}

void IPluginBase::InstallBank(StagedBank& bank, int program) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    ApplyStagedBank(bank, program >= 0 ? program : currentPreset);
    RefreshControlsFromParams();
}

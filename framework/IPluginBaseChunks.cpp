// State of a plug-in instance as bytes: parameter values, program records and host chunks.
#include "IPluginBase.h"

#include "FixedText.h"

#include <cstring>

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
} // namespace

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
    for (size_t i = 0; i < presets.size() && pos >= 0; ++i) {
        IPresetSlot& slot = presets[i];
        pos = ReadPresetName(*chunk, pos, slot.name);
        uint8_t flag = 0;
        pos = chunk->Read(&flag, 1, pos);
        if (pos < 0) break; // the slot where the data ends keeps its flag and values
        slot.initialized = flag != 0;
        if (!slot.initialized) continue;
        int32_t end = UnserializeParams(chunk, pos);
        if (end > 0) {
            // The slot keeps the values as loaded, after clamping.
            slot.state.Clear();
            SerializeParams(&slot.state);
        }
        pos = end;
    }
    SelectPreset(currentPreset);
    return pos;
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
    // A negative size, or one the buffer cannot grow to, is refused before any value changes.
    if (!bytes || !buffer || count < 0 || !buffer->Resize(count)) return 0;
    // memmove: a host may hand back the very bytes it was given.
    if (count > 0) std::memmove(buffer->Data(), bytes, static_cast<size_t>(count));
    int32_t pos = 0;
    int32_t chunkVersion = ReadChunkHeader(buffer, &pos);
    if (!isProgram && chunkVersion >= kChunkVersion) {
        pos = UnserializePresets(buffer, pos);
    } else {
        pos = UnserializeParams(buffer, pos);
        ModifyCurrentPreset(nullptr);
    }
    if (pos < 0) return 0;
    RefreshControlsFromParams();
    return 1;
}

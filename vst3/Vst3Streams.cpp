// Reading and writing a host's stream in pieces, since a stream may take or give fewer bytes
// than asked in one call.
#include "Vst3Streams.h"

#include "IStateChunk.h"

namespace {
constexpr int32_t kReadPiece = 64 * 1024;
}

bool ReadToEnd(vst3::IBStream* stream, IStateChunk* out, int32_t limit) {
    if (!stream || !out) return false;
    for (;;) {
        const int32_t had = out->Size();
        if (had > limit || !out->Resize(had + kReadPiece)) return false;
        int32_t got = 0;
        const vst3::tresult result = stream->read(out->Data() + had, kReadPiece, &got);
        if (got < 0 || got > kReadPiece) return false;
        out->Resize(had + got);
        // Streams differ in how they say "the end": no bytes, or a result other than ok.
        if (got == 0 || result != vst3::kResultOk) return out->Size() <= limit;
    }
}

bool WriteAll(vst3::IBStream* stream, const IStateChunk& bytes) {
    if (!stream) return false;
    int32_t done = 0;
    while (done < bytes.Size()) {
        int32_t written = 0;
        auto* from = const_cast<uint8_t*>(bytes.Data() + done);
        if (stream->write(from, bytes.Size() - done, &written) != vst3::kResultOk || written <= 0)
            return false;
        done += written;
    }
    return true;
}

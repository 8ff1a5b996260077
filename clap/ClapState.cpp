// clap.state: the whole bank and the current program through the host's streams, which may move
// fewer bytes per call than asked.
#include "ClapExtensions.h"
#include "ClapPlugin.h"

#include "IPluginBase.h"
#include "IStateChunk.h"

#include <algorithm>
#include <vector>

namespace {
ClapPlugin* Instance(const clap_plugin* plugin) {
    return ClapPlugin::From(plugin);
}

constexpr auto kLargestState = static_cast<size_t>(kLargestStateBytes);
constexpr size_t kReadPiece = 64u << 10;

// Each pass offers everything that is left and advances by what the host took: of 100 bytes with
// 60 accepted, the next call offers 40. A count of zero succeeds without calling the host.
bool WriteAll(const clap_ostream* stream, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const int64_t written = stream->write(stream, bytes, count);
        // No progress is an error too: the host would have us call forever.
        if (written <= 0 || static_cast<uint64_t>(written) > count) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// The stream does not announce its length, so the buffer is kept up to one piece ahead of the data
// and trimmed at the end. An empty stream succeeds with an empty vector.
bool ReadAll(const clap_istream* stream, std::vector<uint8_t>* bytes) {
    size_t used = 0;
    for (;;) {
        // Stopping here also keeps room above zero; a read of zero bytes would return 0 and pass
        // for the end of the stream.
        if (used == kLargestState) return false;
        bytes->resize(std::min(used + kReadPiece, kLargestState));
        const uint64_t room = bytes->size() - used;
        const int64_t read = stream->read(stream, bytes->data() + used, room);
        if (read < 0 || static_cast<uint64_t>(read) > room) return false;
        if (read == 0) break;
        used += static_cast<size_t>(read);
    }
    bytes->resize(used);
    return true;
}
} // namespace

const clap_plugin_state kClapState = {
    [](const clap_plugin* p, const clap_ostream* stream) { return Instance(p)->SaveState(stream); },
    [](const clap_plugin* p, const clap_istream* stream) { return Instance(p)->LoadState(stream); },
};

bool ClapPlugin::SaveState(const clap_ostream* stream) {
    ExpectMainThread();
    IStateChunk chunk;
    if (!stream || !stream->write || !core->SaveBankAndProgram(&chunk)) return false;
    return WriteAll(stream, chunk.Data(), static_cast<size_t>(chunk.Size()));
}

bool ClapPlugin::LoadState(const clap_istream* stream) {
    ExpectMainThread();
    std::vector<uint8_t> bytes;
    if (!stream || !stream->read || !ReadAll(stream, &bytes)) return false;
    // The core sees the data only after the whole stream has arrived, so a failed read leaves the
    // current bank untouched.
    if (!core->LoadBankAndProgram(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
    // Tells the host that the parameter values it holds are out of date.
    if (hostParams) hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

// The host's IBStream read to its end, or written whole.
#pragma once

#include "Vst3Interfaces.h"

class IStateChunk;

// Appends what the stream holds from its position to its end; false when the stream fails or
// holds more than `limit` bytes.
bool ReadToEnd(vst3::IBStream* stream, IStateChunk* out, int32_t limit);
// Writes all of `bytes`; false when the stream takes fewer.
bool WriteAll(vst3::IBStream* stream, const IStateChunk& bytes);

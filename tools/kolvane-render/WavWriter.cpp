// WavWriter: interleaves the two channels and hands them to libsndfile.
#include "WavWriter.h"

#include <sndfile.h>

// Maps format names to encodings and streams blocks of stereo floats into a file through
// libsndfile. A writer is used in the order Open, Write for each block, Close, all sharing one
// handle; Close clears it even on failure, so the destructor closes only a file that was
// abandoned.
bool WavFormatFromName(const std::string& name, WavFormat& format) {
    if (name == "float")
        format = WavFormat::Float32;
    else if (name == "pcm24")
        format = WavFormat::Pcm24;
    else
        return false;
    return true;
}

WavWriter::~WavWriter() {
    if (file) sf_close(file);
}

bool WavWriter::Open(const std::string& path, double sampleRate, WavFormat format,
                     std::string& error) {
    SF_INFO info = {};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format =
        SF_FORMAT_WAV | (format == WavFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle to ask after a failed open, so the library's global error is read.
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Out-of-range floats clip instead of wrapping around in integer formats.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool WavWriter::Write(const float* left, const float* right, int frames) {
    interleaved.resize(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
        // Frame 3, for example, fills slots 6 and 7.
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    if (sf_writef_float(file, interleaved.data(), frames) == frames) return true;
    writeError = sf_strerror(file);
    return false;
}

bool WavWriter::Close(std::string& error) {
    int result = sf_close(file);
    file = nullptr;
    if (result == 0) return true;
    error = std::string("cannot finish the WAV file: ") + sf_error_number(result);
    return false;
}

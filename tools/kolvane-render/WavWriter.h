// Writes stereo audio to a WAV file through libsndfile, as 32-bit float or 24-bit PCM.
#pragma once

#include <string>
#include <vector>

struct sf_private_tag;

enum class WavFormat { Float32, Pcm24 };

// "float" or "pcm24"; false for any other name.
bool WavFormatFromName(const std::string& name, WavFormat& format);

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter(); // closes the file if Close was not called
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, double sampleRate, WavFormat format, std::string& error);
    // Appends frames of the two channels. Samples beyond [-1, 1] clip in the PCM format.
    bool Write(const float* left, const float* right, int frames);
    // Finishes the header; the file is complete only after this returns true.
    bool Close(std::string& error);
    // The reason of the last failed Write.
    const std::string& WriteError() const { return writeError; }

private:
    sf_private_tag* file = nullptr;
    std::vector<float> interleaved;
    std::string writeError;
};

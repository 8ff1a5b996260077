// Runs the renderer as a child process and reads back what it wrote, for tests.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output; // standard output and standard error together
};

// Runs the renderer binary with the arguments, no shell involved.
RunResult RunRenderer(const std::vector<std::string>& arguments);

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int format = 0; // libsndfile format word
    std::vector<float> left;
    std::vector<float> right;
};

// Reads a stereo file through libsndfile; false when it cannot be read.
bool ReadWav(const std::string& path, WavData& wav);

// The index of the first sample that is not zero in either channel, -1 for silence.
long FirstNonZero(const WavData& wav);

// A fresh empty folder under the system's temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> Entries() const; // sorted names

private:
    std::string path;
};

// Child-process running, WAV reading and scratch folders for the renderer tests.
#include "RenderRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KOLVANE_RENDER_PATH
#define KOLVANE_RENDER_PATH "kolvane-render"
#endif

RunResult RunRenderer(const std::vector<std::string>& arguments) {
    // The pointers refer to the strings in arguments, which outlive the call. The casts only
    // satisfy execv's signature; it does not write to the strings.
    std::vector<char*> argv{const_cast<char*>(KOLVANE_RENDER_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    RunResult result;
    // On this path the result keeps its defaults, exit code -1 and no output.
    if (pipe(pipeEnds) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process by fork. It
        // is reached only when execv fails, so a missing renderer shows up as exit code 127.
        _exit(127);
    }
    // The parent has to drop its own write end, or the pipe would still have a writer after the
    // child exits and the read loop would never see end of file.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t count;
    // Output is drained before waitpid: a child that fills the pipe blocks in write, and waiting
    // for it first would hang both processes.
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which is what the crash case in
    // RendererTest expects.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool ReadWav(const std::string& path, WavData& wav) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // A short read or a file that is not stereo is refused before wav is touched.
    if (frames != info.frames || info.channels != 2) return false;
    wav.sampleRate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    wav.left.resize(static_cast<size_t>(frames));
    wav.right.resize(static_cast<size_t>(frames));
    for (size_t i = 0; i < wav.left.size(); ++i) {
        // Frames are interleaved: frame 3 has its left sample at index 6 and its right at 7.
        wav.left[i] = interleaved[2 * i];
        wav.right[i] = interleaved[2 * i + 1];
    }
    return true;
}

long FirstNonZero(const WavData& wav) {
    for (size_t i = 0; i < wav.left.size(); ++i) {
        if (wav.left[i] != 0.0f || wav.right[i] != 0.0f) return static_cast<long>(i);
    }
    return -1;
}

ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kolvane-render-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    name.push_back('\0');
    if (mkdtemp(name.data())) path = name.data();
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

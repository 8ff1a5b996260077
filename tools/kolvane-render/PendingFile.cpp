// PendingFile over mkstemp and rename, which is atomic within one folder.
#include "PendingFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The temporary file of the pending output, so that a signal that ends the program (an
// interrupt, or a plug-in crashing mid-render) does not leave it behind.
char pathToRemoveOnSignal[4096];
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

void RemoveAndEnd(int signal) {
    if (pathToRemoveOnSignal[0]) unlink(pathToRemoveOnSignal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardOnSignal(const std::string& path) {
    if (path.size() >= sizeof pathToRemoveOnSignal) return;
    std::memcpy(pathToRemoveOnSignal, path.c_str(), path.size() + 1);
    for (int signal : kEndingSignals)
        std::signal(signal, RemoveAndEnd);
}

void ReleaseGuard() {
    pathToRemoveOnSignal[0] = '\0';
}

} // namespace

PendingFile::PendingFile(std::string path) : finalPath(std::move(path)) {}

PendingFile::~PendingFile() {
    if (tempPath.empty() || committed) return;
    ReleaseGuard();
    std::remove(tempPath.c_str());
}

bool PendingFile::Create(std::string& error) {
    std::string pattern = finalPath + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error = "cannot create " + pattern + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the result gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
    tempPath = name.data();
    GuardOnSignal(tempPath);
    return true;
}

bool PendingFile::Commit(std::string& error) {
    if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        error = "cannot rename " + tempPath + " to " + finalPath + ": " + std::strerror(errno);
        return false;
    }
    ReleaseGuard();
    committed = true;
    return true;
}

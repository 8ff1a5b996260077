// PendingFile over mkstemp and rename, which is atomic within one folder.
#include "PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

PendingFile::PendingFile(std::string path) : finalPath(std::move(path)) {}

PendingFile::~PendingFile() {
    if (!tempPath.empty() && !committed) std::remove(tempPath.c_str());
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
    return true;
}

bool PendingFile::Commit(std::string& error) {
    if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        error = "cannot rename " + tempPath + " to " + finalPath + ": " + std::strerror(errno);
        return false;
    }
    committed = true;
    return true;
}

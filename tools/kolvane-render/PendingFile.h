// An output file that appears only when complete: written under a temporary name beside its
// final path and renamed onto it on success, removed on any failure, including a signal that
// ends the program. One pending file at a time.
#pragma once

#include <string>

class PendingFile {
public:
    explicit PendingFile(std::string finalPath);
    ~PendingFile(); // removes the temporary file unless Commit succeeded
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the empty temporary file in the final path's folder.
    bool Create(std::string& error);
    // Where the writer writes; empty before Create.
    const std::string& TempPath() const { return tempPath; }
    // Renames the temporary file onto the final path.
    bool Commit(std::string& error);

private:
    std::string finalPath;
    std::string tempPath;
    bool committed = false;
};

#pragma once

#include <functional>
#include <string>

namespace mondoray {

// Runs write(tempPath) on a fresh temporary file in path's folder, then puts it in place of
// path with the permissions of a newly created file, synced to disk. The temporary is unnamed
// (O_TMPFILE, tempPath "/proc/self/fd/N"), so a killed program leaves nothing behind; it gets
// a name only when complete: path itself when nothing is there, else a hidden one renamed onto
// path. Where the file system has no unnamed files, it is a hidden ".NAME.XXXXXX" from the
// start. When write throws or the file cannot be put in place, the temporary is removed, an
// existing file at path stays as it was, and ImageFileError names path and the cause.
void WriteFileAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write);

// For tests: every temporary named from the start, as on a file system without unnamed files.
void UseNamedTemporaryFiles(bool named);

// Makes SIGINT and SIGTERM remove the named temporary files of the saves in progress and end
// the program with 128 + the signal's number (130, 143). For programs to call at start.
void RemoveTemporaryFilesOnSignals();

}  // namespace mondoray

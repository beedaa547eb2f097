// Files the player or a tester names for the game to write: the trace, the recording, the log
// file, screenshots. Each is opened without blocking and only where it is a regular file or a
// new one, so that a FIFO with no reader cannot hold the game up and a device or a folder is
// refused rather than written into; every write and the close are checked, so that a full
// disk is told, once, instead of leaving a file cut short that the run reported as written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sc::host {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path`, created when missing, emptied (or, with `append`, added to) when it is a
    // regular file. False, with the reason in error(), for anything else.
    bool open(const std::string& path, bool append = false);
    bool isOpen() const { return fd_ >= 0; }
    // Writes all of `text`. After the first failure nothing more is written and the failure is
    // told once, "PATH: cannot be written (REASON)", on standard error unless told elsewhere.
    bool write(std::string_view text);
    void tellFailuresTo(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
    // Closes it; false when any write or the close itself failed (told as a write is).
    bool close();
    // Whether something meant for the file did not reach it, and why.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    void fail(int err);
    int fd_ = -1;
    std::string path_, error_;
    bool failed_ = false;
    std::function<void(const std::string&)> tell_;
};

// Whether `path` could be opened as an output without opening it: missing, or a regular file
// (through links). False with the reason for a FIFO, a device, a folder.
bool outputPathUsable(const std::string& path, std::string& why);

// Writes `bytes` to `path` through an OutputFile; false with the reason in `why`.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace sc::host

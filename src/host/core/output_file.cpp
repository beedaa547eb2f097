/*
 * Opens a named file, checks on the open descriptor that it is a regular one, and writes to it
 * until the first failure. open(), write() and close() share fd_ and failed_: a failure in write()
 * or close() goes through fail(), which tells it once, while a refused open is only kept in
 * error(). writeWholeFile() runs the three in order and reports the first that fails.
 */
#include "host/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace sc::host {

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path, bool append) {
    // The former file is closed before path_ changes, so a failure of that close is told under its
    // own path.
    close();
    path_ = path;
    failed_ = false;
    error_.clear();
    // Nothing is emptied before it is known to be a plain file: O_TRUNC waits for the fstat.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    if (fd < 0) {
        // A FIFO no one reads from answers a non-blocking open with ENXIO.
        error_ = errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
        failed_ = true;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = S_ISREG(st.st_mode) ? std::strerror(errno) : "it is not a regular file";
        ::close(fd);
        failed_ = true;
        return false;
    }
    if (!append && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        error_ = std::strerror(errno);
        ::close(fd);
        failed_ = true;
        return false;
    }
    fd_ = fd;
    return true;
}

void OutputFile::fail(int err) {
    if (failed_) return;
    failed_ = true;
    error_ = std::strerror(err);
    const std::string line = path_ + ": cannot be written (" + error_ + ")";
    if (tell_) tell_(line);
    else std::cerr << "spinnercity: " << line << '\n';
}

bool OutputFile::write(std::string_view text) {
    if (fd_ < 0 || failed_) return false;
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes no bytes counts as a full disk; retrying it could loop for ever.
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    const int fd = fd_;
    // Cleared before the close, so the destructor or a second close() cannot close a descriptor
    // number that has since been reused.
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    return !failed_;
}

bool outputPathUsable(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;  // a new file: whether it can be made shows when it is
    if (S_ISREG(st.st_mode)) return true;
    why = "it is not a regular file";
    return false;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    OutputFile out;
    out.tellFailuresTo([](const std::string&) {});  // the caller tells, with `why`
    if (!out.open(path) || !out.write(bytes) || !out.close()) {
        why = out.error();
        return false;
    }
    return true;
}

}  // namespace sc::host

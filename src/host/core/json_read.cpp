// One careful parse for every JSON file of the game: the library's own DOM builder, watched by a
// SAX layer that knows where in the value the text is, so that a fault is reported by its JSON
// pointer and nesting is stopped at a fixed depth before anything recursive sees it.
#include "host/core/json_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace sc::host {

using nlohmann::json;

// Works in one pass over the input, so a tilde that an escape has just produced is not escaped
// again: "a/b~c" becomes "a~1b~0c".
std::string pointerKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {

// Passes the parse events on to dom_, which builds the value, and keeps frames_ in step with one
// entry per open array or object. An event that returns false stops the parse, and fault then says
// where and why.
class WatchedSax : public nlohmann::json_sax<json> {
public:
    // The false turns exceptions off in the library's builder, so it answers by return value. The
    // builder writes straight into result, which must outlive this object.
    WatchedSax(json& result, int maxDepth) : dom_(result, false), maxDepth_(maxDepth) {}

    std::string fault;  // "/pointer: expected ..." once the parse has stopped

    bool null() override { return value(dom_.null()); }
    bool boolean(bool v) override { return value(dom_.boolean(v)); }
    bool number_integer(number_integer_t v) override { return value(dom_.number_integer(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(dom_.number_unsigned(v)); }
    bool number_float(number_float_t v, const string_t& s) override { return value(dom_.number_float(v, s)); }
    bool string(string_t& v) override { return value(dom_.string(v)); }
    bool binary(binary_t& v) override { return value(dom_.binary(v)); }
    // open runs first, so a container that is too deep never reaches the builder.
    bool start_object(std::size_t n) override { return open(false) && dom_.start_object(n); }
    bool key(string_t& k) override {
        // The key is noted before its value arrives, so a fault inside the value is reported under
        // it. open has pushed the object's frame by then, so back() exists.
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() override { return close(dom_.end_object()); }
    bool start_array(std::size_t n) override { return open(true) && dom_.start_array(n); }
    bool end_array() override { return close(dom_.end_array()); }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& ex) override {
        if (ex.id == 406) {
            fault = here() + ": expected a number within range (" + token + " is out of range)";
        } else {
            std::string what = ex.what();
            // The library starts its messages with a bracketed exception name; cutting after the
            // first "] " leaves the readable part.
            if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
            fault = here() + ": expected valid JSON (" + what + ")";
        }
        return false;
    }

private:
    // For an array, next is the index of the element being read; for an object, only key, the
    // latest one seen, goes into the pointer.
    struct Frame {
        bool array;
        std::size_t next = 0;
        std::string key;
    };

    // In {"a":[1,2,x the frames are an object at key a and an array with two finished elements,
    // which gives "/a/2". With nothing open the answer is "/".
    std::string here() const {
        std::string p;
        for (auto& f : frames_) p += "/" + (f.array ? std::to_string(f.next) : pointerKey(f.key));
        return p.empty() ? "/" : p;
    }
    // Counts one finished value in the container around it. A value at the top level has no such
    // container, hence the check.
    bool value(bool ok) {
        if (!frames_.empty()) ++frames_.back().next;
        return ok;
    }
    // With a limit of 1, the text [[ opens the outer array and refuses the inner one at "/0". The
    // pointer is taken before the push, so it names the place of the refused container itself.
    bool open(bool array) {
        if (static_cast<int>(frames_.size()) >= maxDepth_) {
            fault = here() + ": expected values nested at most " + std::to_string(maxDepth_) + " deep";
            return false;
        }
        frames_.push_back({array});
        return true;
    }
    // The finished container leaves the stack first, so that value counts it as one element of its
    // parent and not of itself.
    bool close(bool ok) {
        frames_.pop_back();
        return value(ok);
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    int maxDepth_;
};

}  // namespace

std::optional<json> parseJson(std::string_view text, const std::string& file, std::vector<std::string>& problems, int maxDepth) {
    json result;
    WatchedSax sax(result, maxDepth);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const std::exception& e) {
        // The watched builder raises nothing itself; this guards the library's corners.
        sax.fault = std::string("/: expected valid JSON (") + e.what() + ")";
    }
    // The builder can refuse an event without setting fault, so a general message stands in and
    // the caller still gets exactly one line. The partly built result is dropped.
    if (!ok || !sax.fault.empty()) {
        problems.push_back(file + ": " + (sax.fault.empty() ? "/: expected valid JSON" : sax.fault));
        return std::nullopt;
    }
    return result;
}

bool readRegularFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes, bool followLinks) {
    out.clear();
    // Non-blocking, so that a FIFO or a device under the name cannot hold the game up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link.
        why = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The checks look at the open descriptor and not at the path, so the file that is checked is
    // the one that is read, even if the name is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        ok = false;
    } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    char buf[65536];
    // The size is counted again while reading, because the file may grow after fstat. A file of
    // exactly maxBytes still passes.
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal came before any byte was read, so the read is simply tried again.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ok = false;
        } else if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            why = "it is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        } else {
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

// Whole numbers pass too. The comparison is made in double, so 1e39, finite there but beyond
// FLT_MAX, is refused before anyone narrows it.
bool fitsFloat(const json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
}

bool fitsInt(const json& j) {
    // Unsigned values come first because is_number_integer is true for them as well:
    // 18446744073709551615 read as a signed 64-bit number would become -1 and pass the range check
    // below.
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!j.is_number_integer()) return false;
    const std::int64_t v = j.get<std::int64_t>();
    return v >= INT_MIN && v <= INT_MAX;
}

}  // namespace sc::host

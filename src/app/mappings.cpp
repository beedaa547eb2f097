/*
 * Reads a text file of controller mappings and returns the lines fit to hand on. Each line passes
 * the same sieve in order: blank or comment, another platform, wrong shape, over the limit. Faulty
 * lines are only counted on the way, so a file full of them still yields one message per kind.
 */
#include "app/mappings.h"

#include <filesystem>

#include "host/core/json_read.h"

namespace sc::app {

std::vector<std::string> readMappingFile(const std::string& path, std::vector<std::string>& problems, std::string_view platform) {
    std::vector<std::string> mappings;
    std::error_code ec;
    // The link itself is looked at, so a dangling one is not taken for a missing file.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return mappings;
    std::string text, why;
    if (!host::readRegularFile(path, text, why, kMaxMappingFileBytes)) {
        problems.push_back(path + ": /: expected a file of controller mappings (" + why + ")");
        return mappings;
    }
    // SDL's own reading of such a file: one mapping a line, "#" comments, and lines for other
    // platforms left to them.
    const std::string ours = "platform:" + std::string(platform) + ",";
    std::size_t line = 0, malformed = 0, firstMalformed = 0, over = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        // The added comma lets a closing "platform:Linux" match without its own, while a longer
        // name that starts the same does not. A line naming no platform is kept.
        if (l.find("platform:") != std::string::npos && (l + ",").find(ours) == std::string::npos) continue;
        // "GUID,name,bindings": a GUID of 32 hex digits and a name before any binding.
        const std::size_t comma = l.find(',');
        // With the first comma at 32, nothing but hex digits may stand before it.
        const bool shaped = comma == 32 && l.find_first_not_of("0123456789abcdefABCDEF") >= 32 &&
                            l.find(',', comma + 1) != std::string::npos;
        if (!shaped) {
            if (malformed++ == 0) firstMalformed = line;
            continue;
        }
        if (mappings.size() == kMaxMappings) {
            ++over;
            continue;
        }
        mappings.push_back(std::move(l));
    }
    if (malformed)
        problems.push_back(path + ": /: expected one mapping a line, \"GUID,name,bindings\" (line " + std::to_string(firstMalformed) +
                           (malformed > 1 ? " and " + std::to_string(malformed - 1) + " more" : "") + " left out)");
    if (over)
        problems.push_back(path + ": /: expected at most " + std::to_string(kMaxMappings) + " mappings (the last " +
                           std::to_string(over) + " left out)");
    return mappings;
}

}  // namespace sc::app

// The player's own controller mappings, gamecontrollerdb.txt in the data folder, in SDL's text
// form: one mapping a line, "GUID,name,bindings,platform:NAME,". Apart from SDL, so that the
// reader is tested and fuzzed without it; the desktop front end hands what it keeps to SDL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sc::app {

// The player's mapping file is read as any file the game did not write: a regular file of at
// most this many bytes, opened without blocking, and at most this many mappings taken from it
// (SDL's own database is a few hundred; each mapping added costs SDL a walk of all the others).
constexpr std::size_t kMaxMappingFileBytes = 1u << 20;
constexpr std::size_t kMaxMappings = 1000;

// The mappings of a gamecontrollerdb.txt for `platform` (as SDL names it), in order, with at
// most one line of `problems` per kind of fault ("FILE: /: expected ..."). A missing file is
// no fault.
std::vector<std::string> readMappingFile(const std::string& path, std::vector<std::string>& problems,
                                         std::string_view platform = "Linux");

}  // namespace sc::app

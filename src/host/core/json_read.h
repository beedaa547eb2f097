// Reading JSON that anyone may have written: content files, stores, the layer table.
//
// Every reader of the game takes any bytes and either gets a value or one line
// "FILE: /json/pointer: expected ...", never an exception, a stall or a crash. The limits below
// bound what a file can make the game do: how deep values nest (the library's own copy, dump and
// compare walk values recursively), how long a file is, and which numbers the game's own types
// can hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sc::host {

// Arrays and objects inside one another, counted from the outermost one (depth 1).
constexpr int kMaxJsonDepth = 256;
// Content and store files are small; anything larger is not one of ours.
constexpr std::size_t kMaxContentFileBytes = 64u << 20;
constexpr std::size_t kMaxStoreFileBytes = 1u << 20;

// Parses `text` as one JSON value. On failure appends one problem, naming the place where the
// text went wrong as a JSON pointer, and returns nothing.
std::optional<nlohmann::json> parseJson(std::string_view text, const std::string& file, std::vector<std::string>& problems,
                                        int maxDepth = kMaxJsonDepth);

// Reads a whole regular file of at most `maxBytes`. Anything else (missing, a directory, a FIFO,
// a device, a link when `followLinks` is off, too long) gives false and a reason; nothing blocks.
bool readRegularFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes,
                     bool followLinks = true);

// Numbers as the game stores them: a float that is finite and in float's range, a whole number
// that fits an int.
bool fitsFloat(const nlohmann::json& j);
bool fitsInt(const nlohmann::json& j);
// A JSON pointer part for an object key ("~" and "/" escaped).
std::string pointerKey(std::string_view key);

}  // namespace sc::host

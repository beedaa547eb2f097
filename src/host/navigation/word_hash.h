// A 64-bit hash of words, to tell whether the input of a navigation build changed: a multiply and
// a shift a word. Each use has a seed of its own, so a tile's key and a file's check never agree
// by chance; the seeds are part of what the baked meshes were written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sc::host {

template <std::uint64_t Seed> struct WordHash {
    std::uint64_t h = Seed;
    void word(std::uint32_t w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint32_t w;
            std::memcpy(&w, b + i, 4);
            word(w);
        }
        for (; i < n; ++i) word(b[i]);
    }
    template <class T> void add(const T& v) { add(&v, sizeof v); }
};

}  // namespace sc::host

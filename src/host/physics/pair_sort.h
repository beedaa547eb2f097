// Sorting pairs of ids (a step's touching pairs) by their first id, then their second, equal
// pairs kept in the order they came: what a stable sort gives, by a radix sort on only as many
// bits as the ids use. A crowd's step has tens of thousands of pairs and ids of some twenty bits,
// which four passes over the pairs sort, against a merge sort's dozen and more.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sc::host {

// `T` has unsigned `lo` and `hi` members; `spare` is scratch kept between calls. `drop` low bits
// of an id never decide the order: ids that differ there differ above it too (the object
// table's ids carry a serial number unique to each object above the slot it sits in).
template <class T> void sortPairsStably(std::vector<T>& items, std::vector<T>& spare, int drop = 0) {
    const std::size_t n = items.size();
    auto byPair = [](const T& a, const T& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; };
    if (n < 256) {
        std::stable_sort(items.begin(), items.end(), byPair);
        return;
    }
    std::uint64_t most = 0;
    for (const T& t : items) most = std::max<std::uint64_t>(most, std::max<std::uint64_t>(t.lo, t.hi) >> drop);
    int bits = 0;
    while (bits < 64 && (most >> bits) != 0) ++bits;
    if (bits > 32) {  // both ids would not fit one word
        std::stable_sort(items.begin(), items.end(), byPair);
        return;
    }
    auto key = [bits, drop](const T& t) {
        return ((static_cast<std::uint64_t>(t.lo) >> drop) << bits) | (static_cast<std::uint64_t>(t.hi) >> drop);
    };
    constexpr int kDigit = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigit;
    std::array<std::uint32_t, kBuckets> start;
    spare.resize(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &spare;
    for (int shift = 0; shift < 2 * bits; shift += kDigit) {
        start.fill(0);
        for (const T& t : *from) ++start[(key(t) >> shift) & (kBuckets - 1)];
        // A digit the same in every pair leaves the order as it is.
        if (std::find(start.begin(), start.end(), static_cast<std::uint32_t>(n)) != start.end()) continue;
        std::uint32_t at = 0;
        for (std::uint32_t& s : start) {
            const std::uint32_t c = s;
            s = at;
            at += c;
        }
        for (const T& t : *from) (*to)[start[(key(t) >> shift) & (kBuckets - 1)]++] = t;
        std::swap(from, to);
    }
    if (from != &items) items.swap(*from);
}

}  // namespace sc::host

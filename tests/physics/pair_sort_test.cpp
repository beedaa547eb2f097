// The step's touching pairs are sorted by a radix sort on the ids' bits: it must give exactly
// what a stable sort by (first id, second id) gives, equal pairs in the order they came, whatever
// the number of pairs and however many bits the ids take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "host/physics/pair_sort.h"

namespace sc::test {
namespace {

struct Pair {
    std::uint64_t lo, hi;
    std::uint32_t at;  // where it came, to see equal pairs keep their order
    bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi && at == o.at; }
};

TEST(PairSort, GivesWhatAStableSortGives) {
    struct Case {
        std::size_t count;
        std::uint64_t idsUpTo;
    };
    std::mt19937_64 random(11);
    std::vector<Pair> spare;
    for (const Case& c : {Case{0, 10}, Case{1, 10}, Case{255, 40}, Case{256, 40}, Case{5000, 13},
                          Case{40000, 1u << 20}, Case{3000, std::uint64_t(1) << 31},
                          Case{3000, std::uint64_t(1) << 40} /* too wide for one word: merge sorted */}) {
        std::vector<Pair> items(c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            // Many repeats: a pair seen from both sides, or by two sources.
            const std::uint64_t a = random() % c.idsUpTo, b = random() % c.idsUpTo;
            items[i] = {std::min(a, b), std::max(a, b), static_cast<std::uint32_t>(i)};
            if (i % 3 == 0 && i > 0) items[i] = {items[i / 2].lo, items[i / 2].hi, static_cast<std::uint32_t>(i)};
        }
        std::vector<Pair> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Pair& a, const Pair& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; });
        host::sortPairsStably(items, spare);
        ASSERT_EQ(items, expected) << c.count << " pairs of ids below " << c.idsUpTo;
    }
}

// Ids as the object table makes them, a serial number unique to each object above the slot it
// sits in: sorted by the serials alone, the pairs come out in the order of the whole ids.
TEST(PairSort, SerialsAloneGiveTheOrderOfTheIds) {
    constexpr int kSlotBits = 24;
    std::mt19937_64 random(5);
    std::vector<std::uint64_t> ids(3000);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = ((std::uint64_t(1) << 30) + i * 7 + random() % 7) << kSlotBits | (random() & ((1u << kSlotBits) - 1));
    std::vector<Pair> items(20000), spare;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::uint64_t a = ids[random() % ids.size()], b = ids[random() % ids.size()];
        items[i] = {std::min(a, b), std::max(a, b), static_cast<std::uint32_t>(i)};
    }
    std::vector<Pair> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Pair& a, const Pair& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; });
    host::sortPairsStably(items, spare, kSlotBits);
    EXPECT_EQ(items, expected);
}

}  // namespace
}  // namespace sc::test

// The worker pool shares jobs out among its threads: every item runs exactly once whatever the
// number of threads and items, and the shared stable sort gives what one thread's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "host/physics/workers.h"

namespace sc::test {
namespace {

TEST(WorkerPool, EveryItemRunsOnceWhateverTheThreadsAndItems) {
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
        host::WorkerPool pool(threads);
        for (std::size_t count : {0u, 1u, 2u, 15u, 17u, 40u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            pool.forEach(count, [&](std::size_t i) { runs[i].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << threads << " threads, item " << i << " of " << count;
        }
    }
}

// Keys with many equals, each carrying its first place: a sort that is not stable, or a merge
// that takes the later piece first among equals, puts places out of order.
struct Keyed {
    int key;
    std::uint32_t at;
    bool operator<(const Keyed& o) const { return key < o.key; }
    bool operator==(const Keyed& o) const { return key == o.key && at == o.at; }
};

TEST(WorkerPool, SharedStableSortGivesWhatOneThreadGives) {
    std::mt19937 random(7);
    for (unsigned threads : {1u, 2u, 3u, 8u, 16u}) {
        host::WorkerPool pool(threads);
        for (std::size_t size : {0u, 1u, 7u, 64u, 100u, 1001u, 5000u}) {
            std::vector<Keyed> items(size);
            for (std::size_t i = 0; i < size; ++i) items[i] = {static_cast<int>(random() % 13), static_cast<std::uint32_t>(i)};
            std::vector<Keyed> expected = items;
            std::stable_sort(expected.begin(), expected.end());
            host::sortStably(items, pool, 4);
            ASSERT_EQ(items, expected) << threads << " threads, " << size << " items";
        }
    }
}

}  // namespace
}  // namespace sc::test

// The worker pool shares jobs out among its threads: every item runs exactly once whatever the
// number of threads and items, small jobs stay on the caller, and the shared stable sort gives
// what one thread's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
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

// Each range is handed the index of the thread running it, so that scratch kept per worker needs
// no lock: two threads with one index would write the same list at once.
TEST(WorkerPool, RangesCoverEveryItemOnceAndNameTheirWorker) {
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
        host::WorkerPool pool(threads);
        host::JobSize size;
        for (std::size_t count : {0u, 1u, 2u, 17u, 300u, 5000u}) {
            std::vector<std::vector<std::size_t>> seen(threads);
            std::vector<std::thread::id> owner(threads);
            std::atomic<bool> shared{false};
            pool.forRanges(
                count,
                [&](std::size_t begin, std::size_t end, unsigned worker) {
                    ASSERT_LT(worker, threads);
                    if (owner[worker] == std::thread::id()) owner[worker] = std::this_thread::get_id();
                    if (owner[worker] != std::this_thread::get_id()) shared = true;
                    for (std::size_t i = begin; i < end; ++i) seen[worker].push_back(i);
                },
                size);
            EXPECT_FALSE(shared) << "one worker index on two threads";
            std::vector<std::size_t> all;
            for (auto& s : seen) all.insert(all.end(), s.begin(), s.end());
            std::sort(all.begin(), all.end());
            ASSERT_EQ(all.size(), count) << threads << " threads";
            for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(all[i], i) << threads << " threads";
        }
        EXPECT_GT(size.secondsPerItem, 0) << "the job's cost is measured";
    }
}

// A job whose measured cost is below what waking the workers costs stays on the calling thread,
// however many items it has.
TEST(WorkerPool, AJobTooSmallToShareRunsOnTheCallingThread) {
    host::WorkerPool pool(8);
    host::JobSize small{1e-9};  // a thousand items: a microsecond
    std::vector<std::thread::id> ranBy(1000);
    std::vector<unsigned> workers;
    pool.forRanges(
        ranBy.size(),
        [&](std::size_t begin, std::size_t end, unsigned worker) {
            workers.push_back(worker);
            for (std::size_t i = begin; i < end; ++i) ranBy[i] = std::this_thread::get_id();
        },
        small);
    EXPECT_EQ(workers, std::vector<unsigned>{0}) << "one range, on the caller";
    for (const std::thread::id& id : ranBy) ASSERT_EQ(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace sc::test

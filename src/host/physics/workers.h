// A small pool of threads for work that splits into independent items: the controllers' moves
// of a frame, which only read the physics world. The calling thread works too; `forEach`
// returns once every item is done. Which thread runs which item is left to chance, so items must
// write only their own results: whoever runs them, the results are the same. Between jobs a
// worker looks out for the next one for some microseconds, then sleeps until woken.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sc::host {

// What one kind of job costs an item, measured as it runs, so that the pool shares out only the
// jobs that gain from it: on one thread and shared out, each figure the wall-clock time of the
// whole job over its items. One per place that hands out work; the pool keeps it up to date.
struct JobSize {
    double secondsPerItem = 0;  // on the calling thread alone, smoothed; 0 until measured
    double sharedPerItem = 0;   // shared out among the threads, smoothed; 0 until measured
    unsigned runs = 0;          // jobs run since the way less taken was last tried again
    unsigned tryAgainAfter = 0;  // runs between such tries; 0 until the first
    bool tried = false;         // the last run tried the way less taken
    bool sharedWasBetter = false;  // the answer before that try
    unsigned unmeasured = 0;    // small jobs run since one was last timed
};

class WorkerPool {
public:
    // `threads` counts the calling thread; 0 means `defaultThreads()`.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
    void setThreads(unsigned threads);
    static unsigned cores();
    // One core is left to the system (and the render thread, the sound, the other programs a phone
    // runs) and past eight threads the game's jobs gain little: at most min(cores - 1, 8).
    static unsigned defaultThreads();

    // Calls `item(i)` once for every i in [0, count), spread over the threads.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& item);
    // The same, on the calling thread alone unless the job's measured cost is worth sharing out.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& item, JobSize& size);
    // Calls `range(begin, end, worker)` on pieces that together cover [0, count) once, where
    // `worker` (below `threads()`, 0 for the calling thread) names the thread running it, so
    // that each may keep scratch of its own. Shared out as the measured cost warrants.
    using Range = std::function<void(std::size_t begin, std::size_t end, unsigned worker)>;
    void forRanges(std::size_t count, const Range& range, JobSize& size);
    // No more jobs for a while: idle workers go to sleep at once rather than look out for one.
    void rest() { resting_.store(true, std::memory_order_relaxed); }

    // A job whose items together cost less than this on one thread runs there: handing it out,
    // waking the workers and waiting for the last of them costs about as much.
    static constexpr double kShareAboveSeconds = 40e-6;
    // A bigger job is shared out while that takes at most this part of its time on one thread
    // (on a loaded machine the workers may be slow to come, and one thread is then faster)...
    static constexpr double kSharedAtMost = 0.85;
    // ...and every this many jobs the other way is tried again, as the load changes; each try
    // that changes nothing doubles the wait for the next, up to the most.
    static constexpr unsigned kTryAgainEvery = 128;
    static constexpr unsigned kTryAgainAtMost = 4096;
    // A job far too small to share is timed only every this many runs: reading the clock
    // costs a level with a handful of walkers more than the job itself.
    static constexpr unsigned kTimeSmallEvery = 16;

private:
    void start(unsigned threads);
    void stop();
    void work(unsigned index);
    void drain(unsigned worker);
    void run(std::size_t count, const Range& range, JobSize* size);
    static bool worthSharing(std::size_t count, JobSize& size);
    // Runs `job` on the calling thread, timing it now and then.
    template <class Job> static void alone(std::size_t count, JobSize& size, const Job& job);

    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const Range* range_ = nullptr;
    std::size_t count_ = 0;
    std::size_t chunk_ = 1;  // items taken at a time
    // Apart, so that taking items and counting them done do not stall each other.
    alignas(64) std::atomic<std::size_t> next_{0};
    alignas(64) std::atomic<std::size_t> finished_{0};  // items of the current job done
    std::atomic<std::uint64_t> busyNanos_{0};           // thread time spent on its items
    std::atomic<std::size_t> inside_{0};    // workers inside the current job
    std::atomic<std::uint64_t> job_{0};     // bumped for every job, so a worker takes each job once
    alignas(64) std::size_t sleeping_ = 0;              // workers waiting on `wake_`
    std::atomic<bool> resting_{false};
    bool waiting_ = false;                  // the caller waits on `done_`
    bool quit_ = false;
};

// A stable sort shared out among the pool's threads: pieces of at least `leastPiece` items
// sorted side by side, then merged two at a time, the earlier piece first among equals. A stable
// sort has one answer, so the result does not depend on the number of threads.
template <class T>
void sortStably(std::vector<T>& items, WorkerPool& pool, std::size_t leastPiece = 2048) {
    std::size_t pieces = 1;
    while (pieces * 2 <= pool.threads() && items.size() / (pieces * 2) >= std::max<std::size_t>(leastPiece, 1))
        pieces *= 2;
    if (pieces == 1) {
        std::stable_sort(items.begin(), items.end());
        return;
    }
    const std::size_t n = items.size();
    auto edge = [&](std::size_t piece) { return piece * n / pieces; };
    pool.forEach(pieces, [&](std::size_t p) { std::stable_sort(items.begin() + edge(p), items.begin() + edge(p + 1)); });
    std::vector<T> other(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &other;
    for (std::size_t width = 1; width < pieces; width *= 2) {
        pool.forEach(pieces / (width * 2), [&](std::size_t m) {
            const std::size_t a = edge(2 * m * width), b = edge((2 * m + 1) * width), c = edge((2 * m + 2) * width);
            std::merge(from->begin() + a, from->begin() + b, from->begin() + b, from->begin() + c, to->begin() + a);
        });
        std::swap(from, to);
    }
    if (from != &items) items.swap(*from);
}

}  // namespace sc::host

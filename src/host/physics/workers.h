// A small pool of threads for work that splits into independent items: the controllers' moves
// of a frame, which only read the physics world. The calling thread works too; `forEach`
// returns once every item is done. Which thread runs which item is left to chance, so items must
// write only their own results: whoever runs them, the results are the same.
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

class WorkerPool {
public:
    // `threads` counts the calling thread; 0 means one per core.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
    void setThreads(unsigned threads);
    static unsigned cores();

    // Calls `item(i)` once for every i in [0, count), spread over the threads.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& item);
    // No more jobs for a while: idle workers go to sleep at once rather than look out for one.
    void rest() { resting_.store(true, std::memory_order_relaxed); }

private:
    void start(unsigned threads);
    void stop();
    void work();
    void drain();

    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* item_ = nullptr;
    std::size_t count_ = 0;
    std::size_t chunk_ = 1;  // items taken at a time
    // Apart, so that taking items and counting them done do not stall each other.
    alignas(64) std::atomic<std::size_t> next_{0};
    alignas(64) std::atomic<std::size_t> finished_{0};  // items of the current job done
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

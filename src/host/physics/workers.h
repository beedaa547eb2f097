// A small pool of threads for work that splits into independent items: the controllers' moves
// of a frame, which only read the physics world. The calling thread works too; `forEach`
// returns once every item is done. Which thread runs which item is left to chance, so items must
// write only their own results: whoever runs them, the results are the same.
#pragma once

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
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};  // items of the current job done
    std::atomic<std::size_t> inside_{0};    // workers inside the current job
    std::atomic<std::uint64_t> job_{0};     // bumped for every job, so a worker takes each job once
    std::size_t sleeping_ = 0;              // workers waiting on `wake_`
    std::atomic<bool> resting_{false};
    bool waiting_ = false;                  // the caller waits on `done_`
    bool quit_ = false;
};

}  // namespace sc::host

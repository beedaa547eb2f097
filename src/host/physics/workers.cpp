#include "host/physics/workers.h"

#include <algorithm>

namespace sc::host {

namespace {
// Items are taken a few at a time: every take is a step on a counter that all threads share,
// which costs more than placing a walker. A job of few items (runs of trigger volumes) is taken
// one at a time, so every thread gets some.
constexpr std::size_t kChunk = 64;
constexpr std::size_t kChunksPerThread = 4;
// How many times a thread with nothing to do gives way before it goes to sleep.
constexpr int kLookouts = 2000;
}  // namespace

WorkerPool::WorkerPool(unsigned threads) { start(threads ? threads : cores()); }

WorkerPool::~WorkerPool() { stop(); }

unsigned WorkerPool::cores() { return std::max(1u, std::thread::hardware_concurrency()); }

void WorkerPool::setThreads(unsigned threads) {
    if (!threads) threads = cores();
    if (threads == this->threads()) return;
    stop();
    start(threads);
}

void WorkerPool::start(unsigned threads) {
    quit_ = false;
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

void WorkerPool::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
}

void WorkerPool::drain() {
    for (;;) {
        const std::size_t first = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (first >= count_) return;
        const std::size_t end = std::min(first + chunk_, count_);
        for (std::size_t i = first; i < end; ++i) (*item_)(i);
        finished_.fetch_add(end - first, std::memory_order_acq_rel);
    }
}

// A worker joins a job whenever it wakes while the job runs; one that wakes after the job is done
// waits for the next. The job is over once every item is done and no worker is still inside.
// Jobs come in bursts (a frame's moves, then their checks), so a worker that is done looks out
// for the next one for a little while before it sleeps: waking a sleeping thread costs more than
// a short move.
void WorkerPool::work() {
    std::uint64_t seen = 0;
    for (;;) {
        for (int i = 0; i < kLookouts && job_.load(std::memory_order_acquire) == seen &&
                        !resting_.load(std::memory_order_relaxed);
             ++i)
            std::this_thread::yield();
        {
            std::unique_lock<std::mutex> g(lock_);
            ++sleeping_;
            wake_.wait(g, [&] { return quit_ || (job_.load(std::memory_order_relaxed) != seen && item_); });
            --sleeping_;
            if (quit_) return;
            seen = job_.load(std::memory_order_relaxed);
            inside_.fetch_add(1, std::memory_order_relaxed);
        }
        drain();
        {
            std::lock_guard<std::mutex> g(lock_);
            if (inside_.fetch_sub(1, std::memory_order_acq_rel) == 1 && waiting_) done_.notify_one();
        }
    }
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& item) {
    if (count == 0) return;
    if (workers_.empty() || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) item(i);
        return;
    }
    bool anyAsleep;
    {
        std::lock_guard<std::mutex> g(lock_);
        item_ = &item;
        count_ = count;
        chunk_ = std::clamp<std::size_t>(count / (threads() * kChunksPerThread), 1, kChunk);
        next_.store(0, std::memory_order_relaxed);
        finished_.store(0, std::memory_order_relaxed);
        resting_.store(false, std::memory_order_relaxed);
        job_.fetch_add(1, std::memory_order_release);
        anyAsleep = sleeping_ > 0;
    }
    if (anyAsleep) wake_.notify_all();
    drain();
    auto over = [&] {
        return inside_.load(std::memory_order_acquire) == 0 && finished_.load(std::memory_order_acquire) == count_;
    };
    for (int i = 0; i < kLookouts && !over(); ++i) std::this_thread::yield();
    std::unique_lock<std::mutex> g(lock_);
    waiting_ = true;
    done_.wait(g, over);
    waiting_ = false;
    item_ = nullptr;
}

}  // namespace sc::host

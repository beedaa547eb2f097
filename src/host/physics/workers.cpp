#include "host/physics/workers.h"

#include "host/core/contracts.h"

#include <algorithm>
#include <chrono>

namespace sc::host {

namespace {
// Items are taken a few at a time: every take is a step on a counter that all threads share,
// which costs more than placing a walker. A job of few items (runs of trigger volumes) is taken
// one at a time, so every thread gets some.
constexpr std::size_t kChunk = 64;
constexpr std::size_t kChunksPerThread = 4;
// How long a thread with nothing to do looks out for work before it sleeps. A frame's jobs come
// a few microseconds apart; a sleeping thread takes some tens of microseconds to wake, but a
// thread that spins for longer burns the battery for nothing between frames.
constexpr double kLookoutSeconds = 30e-6;
// How much of each new measure of a job's cost goes into its smoothed figure.
constexpr double kNewMeasure = 0.25;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A hint to the core that this is a wait loop: the other thread on the core runs meanwhile.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until `ready()` or for about `seconds`; whether it became ready.
template <class Ready> bool lookOut(double seconds, Ready ready) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            relax();
        }
        if (secondsSince(start) > seconds) return ready();
    }
}

void smooth(double& figure, double measure) {
    figure = figure == 0 ? measure : figure + kNewMeasure * (measure - figure);
}
}  // namespace

WorkerPool::WorkerPool(unsigned threads) { start(threads ? threads : defaultThreads()); }

WorkerPool::~WorkerPool() { stop(); }

unsigned WorkerPool::cores() { return std::max(1u, std::thread::hardware_concurrency()); }

unsigned WorkerPool::defaultThreads() { return std::clamp(cores() - 1, 1u, 8u); }

void WorkerPool::setThreads(unsigned threads) {
    if (!threads) threads = defaultThreads();
    if (threads == this->threads()) return;
    stop();
    start(threads);
}

void WorkerPool::start(unsigned threads) {
    quit_ = false;
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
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

void WorkerPool::drain(unsigned worker) {
    const InParallelJob job;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const std::size_t first = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (first >= count_) break;
        const std::size_t end = std::min(first + chunk_, count_);
        (*range_)(first, end, worker);
        finished_.fetch_add(end - first, std::memory_order_acq_rel);
    }
    busyNanos_.fetch_add(static_cast<std::uint64_t>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()),
                         std::memory_order_relaxed);
}

// A worker joins a job whenever it wakes while the job runs; one that wakes after the job is done
// waits for the next. The job is over once every item is done and no worker is still inside.
// Jobs come in bursts (a frame's moves, then their checks), so a worker that is done looks out
// for the next one for a little while before it sleeps.
void WorkerPool::work(unsigned index) {
    std::uint64_t seen = 0;
    for (;;) {
        lookOut(kLookoutSeconds, [&] {
            return job_.load(std::memory_order_acquire) != seen || resting_.load(std::memory_order_relaxed);
        });
        {
            std::unique_lock<std::mutex> g(lock_);
            ++sleeping_;
            wake_.wait(g, [&] { return quit_ || (job_.load(std::memory_order_relaxed) != seen && range_); });
            --sleeping_;
            if (quit_) return;
            seen = job_.load(std::memory_order_relaxed);
            inside_.fetch_add(1, std::memory_order_relaxed);
        }
        drain(index);
        {
            std::lock_guard<std::mutex> g(lock_);
            if (inside_.fetch_sub(1, std::memory_order_acq_rel) == 1 && waiting_) done_.notify_one();
        }
    }
}

bool WorkerPool::worthSharing(std::size_t count, JobSize& size) {
    if (size.secondsPerItem == 0) return false;  // timed alone first
    const double alone = static_cast<double>(count) * size.secondsPerItem;
    if (alone < kShareAboveSeconds) return false;
    if (size.sharedPerItem == 0) return true;
    const bool better = size.sharedPerItem <= kSharedAtMost * size.secondsPerItem;
    if (size.tried) {
        size.tried = false;
        const bool same = better == size.sharedWasBetter;
        size.tryAgainAfter = same ? std::min(2 * std::max(size.tryAgainAfter, kTryAgainEvery), kTryAgainAtMost) : kTryAgainEvery;
    }
    if (++size.runs < std::max(size.tryAgainAfter, kTryAgainEvery)) return better;
    size.runs = 0;
    size.tried = true;
    size.sharedWasBetter = better;
    return !better;
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& item) {
    const Range range = [&item](std::size_t begin, std::size_t end, unsigned) {
        for (std::size_t i = begin; i < end; ++i) item(i);
    };
    run(count, range, nullptr);
}

template <class Job> void WorkerPool::alone(std::size_t count, JobSize& size, const Job& job) {
    const bool small = size.secondsPerItem != 0 &&
                       static_cast<double>(count) * size.secondsPerItem < kShareAboveSeconds / 4;
    if (small && ++size.unmeasured < kTimeSmallEvery) {
        job();
        return;
    }
    size.unmeasured = 0;
    const Clock::time_point start = Clock::now();
    job();
    smooth(size.secondsPerItem, secondsSince(start) / static_cast<double>(count));
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& item, JobSize& size) {
    const InParallelJob job;  // on whichever thread runs it, the job only reads the world
    if (count == 0) return;
    if (workers_.empty() || count <= 1 || !worthSharing(count, size)) {
        alone(count, size, [&] {
            for (std::size_t i = 0; i < count; ++i) item(i);
        });
        return;
    }
    const Range range = [&item](std::size_t begin, std::size_t end, unsigned) {
        for (std::size_t i = begin; i < end; ++i) item(i);
    };
    run(count, range, &size);
}

void WorkerPool::forRanges(std::size_t count, const Range& range, JobSize& size) {
    const InParallelJob job;  // on whichever thread runs it, the job only reads the world
    if (count == 0) return;
    if (workers_.empty() || count <= 1 || !worthSharing(count, size)) {
        alone(count, size, [&] { range(0, count, 0); });
        return;
    }
    run(count, range, &size);
}

void WorkerPool::run(std::size_t count, const Range& range, JobSize* size) {
    const InParallelJob job;  // on whichever thread runs it, the job only reads the world
    if (count == 0) return;
    if (workers_.empty() || count <= 1) {
        range(0, count, 0);
        return;
    }
    const Clock::time_point start = Clock::now();
    bool anyAsleep;
    {
        std::lock_guard<std::mutex> g(lock_);
        range_ = &range;
        count_ = count;
        chunk_ = std::clamp<std::size_t>(count / (threads() * kChunksPerThread), 1, kChunk);
        next_.store(0, std::memory_order_relaxed);
        finished_.store(0, std::memory_order_relaxed);
        busyNanos_.store(0, std::memory_order_relaxed);
        resting_.store(false, std::memory_order_relaxed);
        job_.fetch_add(1, std::memory_order_release);
        anyAsleep = sleeping_ > 0;
    }
    if (anyAsleep) wake_.notify_all();
    drain(0);
    auto over = [&] {
        return inside_.load(std::memory_order_acquire) == 0 && finished_.load(std::memory_order_acquire) == count_;
    };
    lookOut(kLookoutSeconds, over);
    {
        // Looked at again under the lock: a worker only joins under it, and only while the job
        // is on, so once it is over here no straggler can join it.
        std::unique_lock<std::mutex> g(lock_);
        waiting_ = true;
        done_.wait(g, over);
        waiting_ = false;
        range_ = nullptr;
    }
    if (size) {
        const double items = static_cast<double>(count);
        smooth(size->sharedPerItem, secondsSince(start) / items);
        // Until it has run alone, the threads' own time on the items stands in for that.
        if (size->secondsPerItem == 0)
            size->secondsPerItem = static_cast<double>(busyNanos_.load(std::memory_order_relaxed)) * 1e-9 / items;
    }
}

}  // namespace sc::host

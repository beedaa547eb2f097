// What the world holds its callers to, checked with SC_ASSERT in dev builds: it is changed only
// on the thread that made it (the game thread), and never from inside a parallel job, whose items
// may read it but run side by side on any thread.
#pragma once

namespace sc::host {

// Marks the running thread as inside a parallel job for as long as it lives.
class InParallelJob {
public:
    InParallelJob();
    ~InParallelJob();
    InParallelJob(const InParallelJob&) = delete;
    InParallelJob& operator=(const InParallelJob&) = delete;
    // Whether the running thread is inside one.
    static bool now();
};

}  // namespace sc::host

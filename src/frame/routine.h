// Timed routines: C++20 coroutines that a behaviour starts and the host resumes.
//
//   Routine Loading::fill() {
//       co_await wait(1.0f);       // resumes in the first frame after 1 s of game time
//       co_await nextFrame();      // resumes on the next frame
//       co_await untilDone(op);    // resumes once a background load has finished
//   }
//
// A routine runs up to its first wait inside the call that starts it, and stops for good when
// its behaviour's object is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace sc {

class LoadOperation;

enum class WaitKind { None, Seconds, NextFrame, Operation };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        float waitSeconds = 0;
        std::shared_ptr<LoadOperation> waitOperation;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    // Hands the coroutine over to its new owner (the host's routine table).
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = WaitKind::Seconds;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

struct WaitOperation {
    std::shared_ptr<LoadOperation> op;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = WaitKind::Operation;
        h.promise().waitOperation = op;
    }
    void await_resume() const noexcept {}
};

// A wait of 0 seconds resumes on the next frame.
inline WaitSeconds wait(float seconds) { return {seconds}; }
// Whole seconds too, so that wait(0) does not read as the POSIX wait on a null pointer.
inline WaitSeconds wait(int seconds) { return {static_cast<float>(seconds)}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitOperation untilDone(std::shared_ptr<LoadOperation> op) { return {std::move(op)}; }

}  // namespace sc

// Programmer errors: a contract of the engine broken by code (a reference to an object that is
// gone dereferenced, the world changed from a parallel job or off the game thread). Content and
// players never trip these: what they do wrong is reported and skipped. On in dev builds, where
// a broken contract stops the game at once with the condition, the place and why it matters;
// compiled out of release builds, where the condition is not even evaluated.
//
//   SC_ASSERT(p != nullptr, "a Ref to an object that is gone was dereferenced");
#pragma once

namespace sc {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace sc

#if defined(SC_ASSERTS) && SC_ASSERTS
#define SC_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::sc::assertFailed(#condition, message, __FILE__, __LINE__))
#else
#define SC_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

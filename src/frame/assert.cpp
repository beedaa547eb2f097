/*
 * Reports a broken contract on stderr, then aborts the process, so control never returns to the
 * caller.
 */
#include "frame/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sc {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken contract: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sc

/*
 * Counts live guards per thread, so leaving a nested job keeps the outer one marked.
 */
#include "host/core/contracts.h"

namespace sc::host {

namespace {
thread_local int tJobDepth = 0;
}  // namespace

InParallelJob::InParallelJob() { ++tJobDepth; }
InParallelJob::~InParallelJob() { --tJobDepth; }
bool InParallelJob::now() { return tJobDepth > 0; }

}  // namespace sc::host

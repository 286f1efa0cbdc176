#include "host/failed_allocation_exit.h"

#include <cstdlib>

#include "host/standard_output.h"

namespace krohost {

namespace {

// Drops what standard output holds, says so and ends the process without
// running destructors or exit handlers: nothing that may allocate runs.
[[noreturn]] void ExitOutOfMemory() { std::_Exit(OutOfMemory()); }

}  // namespace

FailedAllocationExit::FailedAllocationExit() : previous_(std::set_new_handler(&ExitOutOfMemory)) {}

FailedAllocationExit::~FailedAllocationExit() { std::set_new_handler(previous_); }

}  // namespace krohost

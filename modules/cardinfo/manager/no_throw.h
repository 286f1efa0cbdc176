// Runs a body that returns a status and turns what it throws into a status:
// no exception crosses into the host.
#pragma once

#include <cxxabi.h>

#include <new>

#include "kernel/runtime/kro_status.h"

namespace cardinfo {

template <typename Body>
kroStatus NoThrow(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must unwind
  } catch (...) {
    return KRO_E_FAILED;
  }
}

}  // namespace cardinfo

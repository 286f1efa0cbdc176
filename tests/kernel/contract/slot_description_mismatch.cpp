// Compiled by the contract.slot_description_* tests, never linked: a slot
// description that disagrees with its table or with a slot function must not
// build. Without a KRO_CASE_* definition it is a consistent description and
// compiles.
#include <cstdint>

#include "kernel/contract/slot_table.h"

extern "C" {
typedef kroStatus (*ProbeHandleFn)(int32_t handle);
typedef kroStatus (*ProbeNoArgFn)();
}

// The TSP request table: slots 3 to 5.
#if defined(KRO_CASE_MISSING_SLOT)
#define PROBE_SLOTS(X)                      \
  X(3, First, ProbeFirst, ProbeHandleFn)    \
  X(5, Third, ProbeThird, ProbeNoArgFn)
#elif defined(KRO_CASE_DUPLICATE_SLOT)
#define PROBE_SLOTS(X)                      \
  X(3, First, ProbeFirst, ProbeHandleFn)    \
  X(4, Second, ProbeSecond, ProbeHandleFn)  \
  X(4, Again, ProbeThird, ProbeNoArgFn)     \
  X(5, Third, ProbeThird, ProbeNoArgFn)
#else
#define PROBE_SLOTS(X)                      \
  X(3, First, ProbeFirst, ProbeHandleFn)    \
  X(4, Second, ProbeSecond, ProbeHandleFn)  \
  X(5, Third, ProbeThird, ProbeNoArgFn)
#endif

PROBE_SLOTS(KRO_SLOT_DECLARATION)

struct ProbeSlots {
  KRO_SLOT_DESCRIPTION(PROBE_SLOTS, Krnl::kTspRequestContract)
};

extern "C" {
kroStatus ProbeFirst(int32_t) { return KRO_OK; }
#if defined(KRO_CASE_WRONG_TYPE)
// Defined with another type than its row gives.
kroStatus ProbeSecond(int32_t, int32_t) { return KRO_OK; }
#else
kroStatus ProbeSecond(int32_t) { return KRO_OK; }
#endif
kroStatus ProbeThird() { return KRO_OK; }
}

PROBE_SLOTS(KRO_SLOT_TYPE_CHECK)

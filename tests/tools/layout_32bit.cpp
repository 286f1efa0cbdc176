// Compiled with -m32 only: the records shared between modules and with the
// host assert their 32-bit byte offsets when pointers are four bytes wide.
// Add every header that holds such a record.
#include "kernel/contract/host_words.h"
#include "modules/cardinfo/contract/repository_contract.h"
#include "modules/oid/oid_exports.h"
#include "modules/terminal/terminal_contract.h"
#include "platform/threads/thread_types.h"

static_assert(sizeof(void*) == 4, "compile this file with -m32");

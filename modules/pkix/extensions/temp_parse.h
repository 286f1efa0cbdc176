// The temporary parse of the X.509 family's extension values and embedded
// structures: the kernel's, under the name these modules use.
#pragma once

#include "kernel/registry/temp_parse.h"

namespace x509 {

using Krnl::CkroTempParse;

}  // namespace x509

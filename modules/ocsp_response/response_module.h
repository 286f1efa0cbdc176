// The OCSP response module's stored host context.
#pragma once

#include "kernel/contract/decoder_contract.h"

namespace ocspresp {

// The host's FacetBlock from the context Init stored; NULL before Init.
Krnl::FacetBlock* ModuleFacetBlock();

}  // namespace ocspresp

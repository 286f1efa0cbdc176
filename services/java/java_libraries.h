// The PDF vendor's Java-side native libraries, loaded into the host's Java VM.
#pragma once

#include "kernel/runtime/kro_status.h"

namespace kroServices {

kroStatus InitJavaLibraries();

}  // namespace kroServices

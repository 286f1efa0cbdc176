#include "services/java/java_libraries.h"

namespace kroServices {

// The vendor's Java-side libraries are not bound yet.
kroStatus InitJavaLibraries() { return KRO_E_NOT_SUPPORTED; }

}  // namespace kroServices

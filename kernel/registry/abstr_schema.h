// CkroAbstrSchema: the abstract base of every module's decoded model, which
// the handle registry drives.
#pragma once

#include <ostream>

namespace Krnl {

struct RegistryEntry;

class CkroAbstrSchema {
 public:
  CkroAbstrSchema() = default;
  CkroAbstrSchema(const CkroAbstrSchema&) = delete;
  CkroAbstrSchema& operator=(const CkroAbstrSchema&) = delete;
  virtual ~CkroAbstrSchema() = default;

  // Interprets the entry's tree into the module's model; false on a
  // structure error. Runs under HandleRegistry::Mutex.
  virtual bool Decode(RegistryEntry* entry) = 0;
  // Writes the model as XML text. `context` is the module's own (0 in the
  // certificate module, the FacetBlock in the OCSP response module).
  virtual void WriteXml(std::ostream& out, void* context) = 0;
};

}  // namespace Krnl

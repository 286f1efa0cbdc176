/*
 * Fills an entry from a parse result, leaving the input for the caller, and releases an entry's
 * three references.
 */
#include "kernel/registry/registry_entry.h"

namespace Krnl {

RegistryEntry RegistryEntry::FromParseResult(const asn1::ParseResult& result) {
  RegistryEntry entry;
  entry.tree = result.tree;
  entry.parsed = result.complete;
  return entry;
}

void RegistryEntry::Destroy() {
  schema.Release();
  tree.Release();
  input.Release();
}

}  // namespace Krnl

// RegistryEntry: one opened input of a module with its parse tree and its
// decoded model.
#pragma once

#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/registry/abstr_schema.h"

namespace Krnl {

// States: opened (input set), parsed (tree set; `parsed` true when the last
// parse completed), built (schema set; a failed decode clears `parsed` and
// keeps tree and schema), removed. Objects still shared elsewhere (a tree
// node a caller copied) live on after the entry until their last reference.
struct RegistryEntry {
  RefPtr<std::string> input;      // the DER bytes as loaded
  asn1::AObjRef tree;             // root of the parse tree
  bool parsed = false;            // last parse complete and last decode not failed
  RefPtr<CkroAbstrSchema> schema; // the module's decoded model

  // A new entry with an empty input, the shared tree, `parsed` from the
  // result's completeness and an empty schema.
  static RegistryEntry FromParseResult(const asn1::ParseResult& result);

  // Releases schema, tree and input, in this order (the schema may refer to
  // the tree and the input). The members' destruction does the same.
  void Destroy();
};

}  // namespace Krnl

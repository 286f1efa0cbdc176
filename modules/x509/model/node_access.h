// Reads of model nodes that treat an unset node or input as an empty value,
// so no query or writer dereferences a field a partial decode left unset.
#pragma once

#include <string>

#include "kernel/core/byte_view.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// AObj::ContentString (skip 0): content octets of a primitive, dotted text of
// an OID, whole encoding of a constructed node; empty when unset.
std::string NodeContent(const Krnl::RefPtr<asn1::AObj>& node,
                        const Krnl::RefPtr<std::string>& input);
// AObj::ContentView (skip 0); an empty view when unset.
Krnl::ByteView NodeView(const Krnl::RefPtr<asn1::AObj>& node,
                        const Krnl::RefPtr<std::string>& input);
// AObj::WriteDer: the node's DER encoding; empty when unset.
std::string NodeDer(const Krnl::RefPtr<asn1::AObj>& node, const Krnl::RefPtr<std::string>& input);
// AObj::ToHex: upper-case hex of the node's bytes; empty when unset.
std::string NodeHex(const Krnl::RefPtr<asn1::AObj>& node, const Krnl::RefPtr<std::string>& input);
// The node's tag, or 0xFFFF when unset.
unsigned NodeTag(const Krnl::RefPtr<asn1::AObj>& node);

}  // namespace x509

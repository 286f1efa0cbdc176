// Hand-over of name pairs and text lists to the C facet slots as arrays of
// TextTuple. On success the caller owns every string, every `strings` array
// and the outer array (all released with free()).
#pragma once

#include <string>
#include <vector>

#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"
#include "modules/pkix/names/name_records.h"

namespace x509 {

// One TextTuple of two strings per pair: the type's dotted OID text and the
// value's content octets as encoded (not escaped); BMPString and
// UniversalString values as UTF-8 text. A character-string value or an IA5
// GeneralName ([1], [2], [6]) holding a zero octet (a C string would end
// there) fails the list with KRO_E_DECODE; other values (BIT STRING, OCTET
// STRING, iPAddress, ...) are raw octets and are handed out as they are. An
// absent or empty text
// leaves its pointer NULL. An empty list gives KRO_OK, count 0 and a
// zero-entry array. Null outputs: KRO_E_INVALID_ARG. A failed allocation:
// KRO_E_NO_MEMORY, with everything allocated so far released and the
// outputs set to NULL and 0.
kroStatus ExportNamePairs(const std::vector<AttrPair>& pairs,
                          const Krnl::RefPtr<std::string>& input, TextTuple** out, int* outCount);

// The same with one string per entry; a text holding a zero octet is
// KRO_E_DECODE.
kroStatus ExportTextList(const std::vector<std::string>& texts, TextTuple** out, int* outCount);

// Releases an array handed out by the two functions above (a NULL array is
// ignored).
void FreeTextTuples(TextTuple* tuples, int count);

}  // namespace x509

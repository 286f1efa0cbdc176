// XML fragments of decoded names. Each line ends with one line feed; there is
// no indentation. Writers append to the caller's stream and write nothing
// else; every value is escaped (see xml_text.h).
#pragma once

#include <ostream>

#include "modules/pkix/names/name_records.h"

namespace x509 {

// <DName>, one <OID val="type">text</OID> line per pair, </DName>. A
// constructed value shows the text of each of its elements followed by a
// blank.
void WriteDNameXml(const NameRecord& record, std::ostream& out);

// <RDName> ... </RDName>: as WriteDNameXml, but a value is always shown by its
// own display text (a constructed value shows nothing).
void WriteRDNameXml(const NameRecord& record, std::ostream& out);

// <GName>, <Type val="n"/>, the body by type, </GName>.
void WriteGNameXml(const GeneralNameRecord& record, std::ostream& out);

// <GNames>, one <GName> per record, </GNames>.
void WriteGNamesXml(const GeneralNamesRecord& record, std::ostream& out);

// The same straight from a GeneralNames node (as DecodeGeneralNames reads
// it), one element decoded at a time: no record per element is kept. False
// (nothing written) when the node or the input is unset.
bool WriteGNamesOf(const Node& node, const Input& input, std::ostream& out);

}  // namespace x509

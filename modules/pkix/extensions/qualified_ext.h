// Qualified-certificate statements, the professional-attribute extensions,
// the text extensions and the validity-model extension. These bodies keep no
// records.
#pragma once

#include <ostream>
#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// Decimal text of an INTEGER's content octets (two's complement); empty for
// empty content. A failed allocation throws std::bad_alloc.
std::string IntegerDecimal(const std::string& content);

// Longest INTEGER content IntegerDecimal converts to decimal (amounts,
// exponents, retention periods are a few octets); longer ones come out as
// upper-case hex of their content octets.
inline constexpr size_t kMaxDecimalOctets = 64;

//   QCStatements ::= SEQUENCE OF QCStatement
//   QCStatement ::= SEQUENCE { statementId OBJECT IDENTIFIER, statementInfo ANY OPTIONAL }
//   MonetaryValue ::= SEQUENCE { currency Iso4217CurrencyCode, amount INTEGER, exponent INTEGER }
void WriteQcStatementsBody(const Krnl::RefPtr<asn1::AObj>& root,
                           const Krnl::RefPtr<std::string>& input, std::ostream& out);
// 1.3.36.8.3.4: SEQUENCE {currency, amount INTEGER, exponent INTEGER}.
void WriteMonetaryLimitBody(const Krnl::RefPtr<asn1::AObj>& root,
                            const Krnl::RefPtr<std::string>& input, std::ostream& out);
//   ProcurationSyntax ::= SEQUENCE { country [1] EXPLICIT PrintableString OPTIONAL,
//     typeOfSubstitution [2] EXPLICIT DirectoryString OPTIONAL,
//     signingFor [3] EXPLICIT SigningFor }
void WriteProcurationBody(const Krnl::RefPtr<asn1::AObj>& root,
                          const Krnl::RefPtr<std::string>& input, std::ostream& out);
// 1.3.36.8.3.1: the GeneralizedTime text as it stands.
void WriteDateOfGenerationBody(const std::string& text, std::ostream& out);
// 1.3.36.8.3.8, 1.3.36.8.3.15: the string converted by its tag.
void WriteAttrTextBody(unsigned char tag, const std::string& text, std::ostream& out);
// 2.16.840.1.113730.1.3, .1.4, .1.13: the raw text.
void WriteRawAttrBody(const std::string& text, std::ostream& out);
// 1.2.840.113583.1.1.9.1: the display text of the root's last element.
void WriteLastElementAttrBody(const Krnl::RefPtr<asn1::AObj>& root,
                              const Krnl::RefPtr<std::string>& input, std::ostream& out);
// 1.3.6.1.4.1.8301.3.5: one item per element.
void WriteValidityModelBody(const Krnl::RefPtr<asn1::AObj>& root,
                            const Krnl::RefPtr<std::string>& input, std::ostream& out);

}  // namespace x509

// What a file holds besides the one item (a list, a certificate) that a
// question is answered from, said after the file's name. A question is
// answered only from a file of which every octet is read into the answer,
// is padding, or is explanatory text outside the item's block, at every
// door: an answer from part of a file could say "not revoked" where
// another reader of the same file reads a list that says revoked.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/input_doors.h"

namespace krohost {

// A file holds one item: a second BEGIN line of its labels is a second
// item, whether or not its block decodes or ends.
struct WholeFileItem {
  std::string_view noun;  // as messages name it: "CRL"
  // SEQUENCEs one after another in its DER are so many items, not data
  // after the first: openssl reads the next certificate of a file where it
  // cannot decode one, so which one it reads is not for the host to know.
  bool countsElements;
  // A block of this label may hold one SEQUENCE after the item that is no
  // item of its own: the trust settings that openssl's -trustout writes
  // after a certificate. Empty: no such label.
  std::string_view settingsLabel;
  // The labels a PEM reader reads the item from (openssl reads a
  // certificate from a block of any of three): a file's first block of any
  // of them is its item, and DER may hold none of their BEGIN lines.
  std::span<const std::string_view> readLabels;

  // Its own PEM label, the first of them: "X509 CRL".
  constexpr std::string_view label() const { return readLabels.front(); }
};
inline constexpr std::string_view kCrlLabel[] = {"X509 CRL"};
inline constexpr std::string_view kCertificateLabelsRead[] = {
    "CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"};
inline constexpr WholeFileItem kCrlItem{"CRL", false, {}, kCrlLabel};
inline constexpr WholeFileItem kCertificateItem{"certificate", true, "TRUSTED CERTIFICATE",
                                                kCertificateLabelsRead};

struct WholeFileFault {
  enum class Kind {
    kNone,
    // Readers would read the text apart: told whether or not the item
    // decodes, in place of "does not decode".
    kLayout,
    kBlocks,     // a second item: a BEGIN line of its labels, or a SEQUENCE (countsElements)
    kDataAfter,  // data after the item's DER, padding (00, blanks, line ends) aside
    kDerBegin,   // DER that holds the item's BEGIN line, which a PEM reader would read
    kNoBlock,    // PEM without a block of the item's label
  };
  Kind kind = Kind::kNone;
  // " holds 2 CRLs", " is PEM but holds data that is no text", ...; of the
  // PEM that a file's Base64 decodes to, " is Base64 of PEM that holds ...".
  std::string holds;
  bool inBase64Text = false;  // kLayout: the fault stands in the file's Base64 text
  // kNone: the block of the item's settingsLabel holds its settings after it.
  bool settings = false;
};

// The layout faults alone (kLayout), first of all: of Base64 text, its
// fault against the grammar; of PEM, octets that no text holds, a line with
// more than a marker on it, a marker line in the block's body, a fault of
// the body.
WholeFileFault LayoutFault(const InputLayout& layout, const WholeFileItem& item);

// The faults that need no decoded item, the first told: the layout's, then
// a second item (" holds 3 certificates"): BEGIN lines of the item's
// labels, or SEQUENCEs one after another in `der` (what the module
// decodes: the block's body, the DER as read or as decoded from Base64) of
// an item that counts them.
WholeFileFault LayoutOrCountFault(const InputLayout& layout, std::string_view der,
                                  const WholeFileItem& item);

// The first BEGIN line of one of the item's labels that `der` holds, ""
// for none. openssl reads input as PEM unless told otherwise, and takes a
// line (or a 254-octet piece of one) for the BEGIN line of LABEL where it
// starts with "-----BEGIN ", ends with "-----" once octets 00 to 20 and 80
// to FF are stripped from its end, and the name between, up to its first
// 00, is LABEL: it would read the item of that block in place of the DER
// one. Any "-----BEGIN LABEL" followed by "-----" or by 00 is one; of the
// first form the marker is given, of the second the line as openssl reads
// it, its end stripped.
std::string DerBeginLine(std::string_view der, const WholeFileItem& item);

// `line` (of DerBeginLine) as a fault quotes it, in printable ASCII
// (QuotedOctets): whole where openssl opens it, ending in "-----"; of one
// that it does not, the label, its 00 and at most 8 octets after it, and
// "..." after the quotes where more of the line follows.
std::string ShownDerBeginLine(std::string_view line);

// Every fault, the first told: LayoutOrCountFault, then those looked at
// once the item decodes: data after the item in `der` (of a block of the
// settingsLabel, after its one SEQUENCE of settings), of DER the item's
// BEGIN line (DerBeginLine), of PEM no block of the item's label.
WholeFileFault WholeFileFaultOf(const InputLayout& layout, std::string_view der,
                                const WholeFileItem& item);

}  // namespace krohost

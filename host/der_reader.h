// A bounds-checked walk over DER elements for the few structures kro-host
// reads itself (certificate and CRL extensions, the CRL's times): one
// element after the other in a byte range, each with its tag, its content
// and its whole encoding. Nothing is read past the range; a header that
// runs past it, or an indefinite length, ends the walk as malformed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krohost {

struct DerElement {
  uint16_t tag = 0;
  bool constructed = false;
  std::string_view content;
  std::string_view whole;  // tag, length and content
};

class DerReader {
 public:
  explicit DerReader(std::string_view bytes) : rest_(bytes) {}

  // The next element into `element`; false at the end of the range or when
  // the element is malformed (then Failed() is true).
  bool Next(DerElement* element);
  bool AtEnd() const { return rest_.empty(); }
  bool Failed() const { return failed_; }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

// The one element that makes up all of `bytes`, with tag `tag`; false when
// the bytes are anything else.
bool ReadSingleDer(std::string_view bytes, uint16_t tag, DerElement* element);

// The value of a BOOLEAN's content, whatever its tag: one octet, 00 FALSE
// and any other TRUE (DER asks for FF; writers emit others); false when the
// content is not one octet.
bool ReadDerFlag(const DerElement& element, bool* value);

// Whether `content` is the content of an INTEGER in DER: at least one
// octet, and its first nine bits neither all 0 nor all 1 (X.690 8.3.2), so
// one number has one encoding.
bool IsDerInteger(std::string_view content);

// A whole encoding of tag `tag` around `content` (definite length).
std::string DerEncode(uint8_t tag, std::string_view content);

}  // namespace krohost

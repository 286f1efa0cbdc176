// Fuzz target: input loader, DER parser (with and without limits), DER
// writer and the text codecs on whatever the parser accepts.
//
// Properties checked beyond "no crash": every view stays inside its input,
// every display text is valid UTF-8, EncodedSize matches what WriteDer
// writes, a clone writes the same bytes without the input, and the writer's
// output parses again to a tree that writes the same bytes, and where the
// parser reads a first element, the loader's walk finds where it ends: that
// prefix alone parses to the same tree.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/asn_text_xml.h"
#include "kernel/input/der_loader.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/asn1/utf8.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void Walk(const asn1::AObjRef& node, const std::string& input, unsigned depth, bool codecs) {
  if (!node.IsSet()) return;
  Require(depth <= asn1::kMaxNestingDepth + 1);
  const Krnl::ByteView view = node->ContentView(input, 0);
  Require(view.IsValid());
  const Krnl::ByteView skipped = node->ContentView(input, 2);
  Require(skipped.IsValid());
  if (node->IsConstructed()) {
    for (const asn1::AObjRef& child : *node->Children()) Walk(child, input, depth + 1, codecs);
    return;
  }
  const std::string text = node->DisplayText(input);
  if (node->Tag() == 12 || node->Tag() == 30 || node->Tag() == 28 || node->Tag() == 19) {
    Require(text.empty() || Krnl::IsValidUtf8(text));
  }
  if (!codecs) return;
  if (node->Tag() == 2) {
    std::ostringstream decimal;
    Krnl::SerialToDecimal(asn1::EncodeToString(*node, input), decimal);
  }
  std::string hex;
  node->ToHex(input, hex);
}

void Exercise(const std::string& input) {
  static const unsigned kLimits[][2] = {{0, 0}, {2, 10000}, {5, 10000}, {0, 10}, {1, 40}};
  bool codecs = true;  // the codecs once per input, on the unlimited tree
  for (const auto& limit : kLimits) {
    asn1::ParseResult result;
    const bool ok = asn1::ParseDerTree(input, &result, &limit[0], &limit[1]);
    if (!result.tree.IsSet()) continue;
    Walk(result.tree, input, 1, codecs);
    codecs = false;
    const std::string written = asn1::EncodeToString(*result.tree, input);
    Require(written.size() == result.tree->EncodedSize());
    if (!ok || !result.complete) continue;
    // Complete trees hold no verbatim bytes: the clone is whole.
    const asn1::AObjRef copy = result.tree->Clone(input);
    Require(asn1::EncodeToString(*copy, std::string()) == written);
    asn1::ParseResult again;
    Require(asn1::ParseDerTree(written, &again, nullptr, nullptr) && again.complete);
    Require(asn1::EncodeToString(*again.tree, written) == written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string loaded;
  const kroStatus status = Krnl::LoadDerInput(data, static_cast<int64_t>(size), loaded);
  Require(size != 0 || status == KRO_E_INVALID_ARG);
  if (status == KRO_OK && !loaded.empty()) {
    Require(loaded.size() <= size || raw.find("-----BEGIN") != std::string::npos);
    Exercise(loaded);
  }
  if (size != 0) Exercise(raw);

  asn1::ParseResult whole;
  if (asn1::ParseDerTree(raw, &whole, nullptr, nullptr) && whole.tree.IsSet()) {
    const uint64_t end = Krnl::FirstElementEnd(raw.data(), static_cast<int64_t>(size));
    Require(end != 0 && end <= size);
    const std::string prefix = raw.substr(0, static_cast<size_t>(end));
    asn1::ParseResult cut;
    Require(asn1::ParseDerTree(prefix, &cut, nullptr, nullptr) && cut.tree.IsSet());
    Require(asn1::EncodeToString(*cut.tree, prefix) == asn1::EncodeToString(*whole.tree, raw));
  }

  unsigned char tag = 0;
  std::string text;
  Krnl::DecodeDerPrimitiveText(data, static_cast<int64_t>(size), &tag, text);
  std::ostringstream decimal;
  Krnl::SerialToDecimal(raw, decimal);
  if (size > 1) {
    static const uint16_t kTags[] = {12, 30, 28, 19, 20, 22};
    std::string xml;
    Require(Krnl::AsnTextToXml(kTags[data[0] % 6], raw.substr(1), xml) == KRO_OK);
    Require(Krnl::IsValidUtf8(xml));
  }
  return 0;
}

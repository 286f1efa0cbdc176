// The parser and writer over real certificates of the system store and over
// openssl-made fixtures, checked against openssl and Python's cryptography.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/asn1/der_header.h"
#include "kernel/asn1/der_writer.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/asn_text_xml.h"
#include "kernel/input/der_loader.h"
#include "kernel/asn1/text_codecs.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

namespace fs = std::filesystem;
using asn1::AObjRef;
using asn1test::ReadFile;

const fs::path kStore = "/etc/ssl/certs";
const fs::path kFixtures = fs::path(KRO_SOURCE_DIR) / "tests/data/asn1";
// Its names are UTF8Strings with non-ASCII letters ("Tu\xC4\x9Fra").
const char* const kTugraFile = "E-Tugra_Certification_Authority.pem";

// The store file's path and the DER octets LoadDerInput produced from its text.
struct StoreCert {
  fs::path path;
  std::string der;
};

// Every *.pem certificate of the system store, loaded through LoadDerInput.
const std::vector<StoreCert>& StoreCerts() {
  // Built once by a static local initialised from a lambda, so later calls share one vector. The
  // error_code form of directory_iterator means a missing directory gives an empty list instead of
  // an exception.
  static const std::vector<StoreCert> certs = [] {
    std::vector<StoreCert> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kStore, ec)) {
      // Only .pem files are taken. Empty files and files LoadDerInput refuses are skipped without
      // a failure.
      if (entry.path().extension() != ".pem") continue;
      const std::string text = ReadFile(entry.path());
      std::string der;
      if (text.empty() ||
          Krnl::LoadDerInput(text.data(), static_cast<int64_t>(text.size()), der) != KRO_OK) {
        continue;
      }
      out.push_back({entry.path(), der});
    }
    // Sorted by path, so Sample's picks do not depend on directory order.
    std::sort(out.begin(), out.end(),
              [](const StoreCert& a, const StoreCert& b) { return a.path < b.path; });
    return out;
  }();
  return certs;
}

// Runs the command through the shell and returns everything it printed on stdout, or nothing if
// popen fails. The exit status is not checked.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// Makes a fresh directory under the system temp directory and removes it with everything in it
// when the object goes out of scope.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kro_asn1_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in the destructor.
    fs::remove_all(path_, ec);
  }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so a command run on
    // the returned path sees the whole file.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Records failures with EXPECT rather than ASSERT, so the caller goes on with whatever result
// holds. No depth or length limits are passed.
asn1::ParseResult MustParse(const std::string& der) {
  asn1::ParseResult result;
  EXPECT_TRUE(asn1::ParseDerTree(der, &result, nullptr, nullptr));
  EXPECT_TRUE(result.complete);
  return result;
}

TEST(CertStore, RoundTripAndCloneOverEveryCertificate) {
  const auto& certs = StoreCerts();
  ASSERT_GT(certs.size(), 10u) << "no certificates in " << kStore;
  for (const StoreCert& cert : certs) {
    SCOPED_TRACE(cert.path.string());
    const asn1::ParseResult result = MustParse(cert.der);
    ASSERT_TRUE(result.tree.IsSet());
    // Writing back must reproduce the input octet for octet, and EncodedSize must agree with it.
    EXPECT_EQ(asn1::EncodeToString(*result.tree, cert.der), cert.der);
    EXPECT_EQ(result.tree->EncodedSize(), cert.der.size());
    // A clone no longer needs the input.
    const AObjRef copy = result.tree->Clone(cert.der);
    // Encoded against an empty input, so any content the clone still took from the certificate
    // would be missing.
    EXPECT_EQ(asn1::EncodeToString(*copy, std::string()), cert.der);
    // The limited parse of the CRL module also reads every certificate.
    const unsigned depth = 2, length = 10000;
    asn1::ParseResult limited;
    // Only the return value is checked for the limited parse.
    EXPECT_TRUE(asn1::ParseDerTree(cert.der, &limited, &depth, &length));
  }
}

// One line of `openssl asn1parse`: offset, depth, header length, content
// length (-1 for indefinite), constructed.
struct Line {
  int64_t offset, depth, hl, length;
  bool cons;
  // The defaulted == compares all five fields; CompareWithAsn1parse relies on it.
  bool operator==(const Line&) const = default;
};

// Printed in asn1parse's own style, so a failed comparison reads like that tool's output.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.offset << ":d=" << l.depth << " hl=" << l.hl << " l=" << l.length
            << (l.cons ? " cons" : " prim");
}

std::vector<Line> OpensslLines(const fs::path& der) {
  const std::string text =
      RunCommand("openssl asn1parse -inform DER -in '" + der.string() + "' 2>/dev/null");
  static const std::regex line(
      R"(^\s*(\d+):d=\s*(\d+)\s+hl=\s*(\d+)\s+l=\s*(\d+|inf)\s+(cons|prim):\s*(\S+))");
  std::vector<Line> out;
  std::istringstream in(text);
  std::string s;
  while (std::getline(in, s)) {
    std::smatch m;
    // Non-matching lines are skipped. End-of-contents lines are dropped because TreeLines emits
    // none for them.
    if (!std::regex_search(s, m, line) || m[6] == "EOC") continue;
    out.push_back({std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3]),
                   m[4] == "inf" ? -1 : std::stoll(m[4]), m[5] == "cons"});
  }
  return out;
}

// Walks the tree in order, following the positions in the input: each child
// starts where its predecessor ended.
void TreeLines(const AObjRef& node, const std::string& input, uint64_t pos, int64_t depth,
               std::vector<Line>& out) {
  // The header is reread from the input at `pos`, so header size and length are the input's own.
  // The ASSERT returns only from this recursive call.
  asn1::DerHeader h;
  ASSERT_EQ(asn1::ReadDerHeader(reinterpret_cast<const uint8_t*>(input.data()) + pos,
                                input.size() - pos, h),
            asn1::HeaderStatus::kOk);
  out.push_back({static_cast<int64_t>(pos), depth, h.headerSize,
                 h.indefinite ? -1 : static_cast<int64_t>(h.length), node->IsConstructed()});
  if (!node->IsConstructed()) {
    // A negative offset means the node has no position in the input. Otherwise its content must
    // start right after the header.
    if (node->Offset() >= 0) {
      EXPECT_EQ(node->Offset(), static_cast<int64_t>(pos + h.headerSize));
    }
    return;
  }
  // A constructed node is read as a CObj for its positions and children.
  const auto* c = static_cast<const asn1::CObj*>(node.Get());
  EXPECT_EQ(c->FirstByte(), pos);
  uint64_t childPos = pos + h.headerSize;
  for (const AObjRef& child : *c->Children()) {
    TreeLines(child, input, childPos, depth + 1, out);
    if (child->IsConstructed()) {
      const auto* cc = static_cast<const asn1::CObj*>(child.Get());
      // A constructed child advances by its own recorded size: IndefiniteSize for an
      // indefinite-length child, TotalSize otherwise.
      childPos += cc->IsIndefinite() ? cc->IndefiniteSize() : cc->TotalSize();
    } else {
      // A primitive child advances by header plus content; for 02 01 05 that is 2 + 1 = 3. The
      // status is not checked here because the recursive call just above already asserted it at
      // the same position.
      asn1::DerHeader ch;
      asn1::ReadDerHeader(reinterpret_cast<const uint8_t*>(input.data()) + childPos,
                          input.size() - childPos, ch);
      childPos += ch.headerSize + ch.length;
    }
  }
}

// Both lists are in document order; the counts must match before the lines are compared one by
// one.
void CompareWithAsn1parse(const std::string& der, const fs::path& file) {
  asn1::ParseResult result = MustParse(der);
  ASSERT_TRUE(result.tree.IsSet());
  std::vector<Line> ours;
  TreeLines(result.tree, der, 0, 0, ours);
  // `file` must hold the same octets as `der`, since openssl reads the file.
  const std::vector<Line> theirs = OpensslLines(file);
  ASSERT_FALSE(theirs.empty());
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << "line " << i;
}

// A few store certificates, the Tugra one among them.
std::vector<const StoreCert*> Sample() {
  std::vector<const StoreCert*> out;
  const auto& certs = StoreCerts();
  // The step is max(1, size/6). With 140 certificates the step is 23, picking indices 0, 23, …,
  // 138 (7 certificates). Below 6 certificates every one is taken.
  for (size_t i = 0; i < certs.size(); i += std::max<size_t>(1, certs.size() / 6)) {
    out.push_back(&certs[i]);
  }
  for (const StoreCert& cert : certs) {
    // The Tugra certificate is appended even if the stride already picked it.
    if (cert.path.filename() == kTugraFile) out.push_back(&cert);
  }
  return out;
}

TEST(CertStore, TreeMatchesOpensslAsn1parse) {
  TempDir dir;
  for (const StoreCert* cert : Sample()) {
    SCOPED_TRACE(cert->path.string());
    // Every certificate reuses the same file name, overwritten on each pass.
    CompareWithAsn1parse(cert->der, dir.Write("cert.der", cert->der));
  }
}

TEST(Fixtures, StreamedBerMatchesOpensslAsn1parse) {
  const fs::path file = kFixtures / "signed_ber.p7";
  const std::string ber = ReadFile(file);
  ASSERT_FALSE(ber.empty());
  CompareWithAsn1parse(ber, file);
  // Written back with definite lengths, it is read by openssl as the same
  // structure (cons/prim and depth per element).
  const asn1::ParseResult result = MustParse(ber);
  // The BER input, including any indefinite lengths, is written back as DER.
  const std::string der = asn1::EncodeToString(*result.tree, ber);
  TempDir dir;
  const std::vector<Line> back = OpensslLines(dir.Write("der.p7", der));
  std::vector<Line> original = OpensslLines(file);
  // End-of-contents lines are dropped on both sides, so the counts can agree. Offsets and header
  // lengths are not compared because they change with the length form.
  ASSERT_EQ(back.size(), original.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].depth, original[i].depth);
    EXPECT_EQ(back[i].cons, original[i].cons);
    // No element of the rewritten file may have an indefinite length.
    EXPECT_NE(back[i].length, -1);
  }
}

TEST(Fixtures, PolicyOidWithA128BitArc) {
  const std::string der = ReadFile(kFixtures / "uuid_policy_cert.der");
  ASSERT_FALSE(der.empty());
  const asn1::ParseResult cert = MustParse(der);
  EXPECT_EQ(asn1::EncodeToString(*cert.tree, der), der);
  // Extension { extnID 2.5.29.32, extnValue OCTET STRING }: the value is
  // parsed on its own, as the certificate module does with embedded values.
  AObjRef value;
  // `value` receives the node following the certificatePolicies OID in the tree walk.
  ASSERT_TRUE(cert.tree->FindAfterOid("2.5.29.32", value));
  // From offset 0 of the content, this is the OCTET STRING's body, which is itself a DER element.
  const std::string policies = value->ContentString(der, 0);
  const asn1::ParseResult inner = MustParse(policies);
  // An arc under 2.25 far above 64 bits.
  EXPECT_TRUE(inner.tree->ContainsOid("2.25.329800735698586629295641978511506172918"));
  EXPECT_EQ(asn1::EncodeToString(*inner.tree, policies), policies);
}

TEST(Oid, LargeArcsMatchOpenssl) {
  TempDir dir;
  // A fixed seed keeps the generated OIDs the same on every run.
  std::mt19937_64 rng(7);
  for (int round = 0; round < 12; ++round) {
    // A decimal arc of 1 to 120 digits.
    std::string arc = std::to_string(1 + rng() % 9);
    const size_t digits = rng() % 120;
    for (size_t i = 0; i < digits; ++i) arc.push_back(static_cast<char>('0' + rng() % 10));
    // Odd rounds put the arc second under 2, even rounds third under 1.3.
    const std::string dotted = (round % 2 ? "2." : "1.3.") + arc;
    const fs::path out = dir.path() / "oid.der";
    // openssl writes the OID element's DER to `out`. A failure shows up as an empty file at the
    // next check.
    RunCommand("openssl asn1parse -genstr 'OID:" + dotted + "' -out '" + out.string() +
               "' >/dev/null 2>&1");
    const std::string theirs = ReadFile(out);
    ASSERT_FALSE(theirs.empty()) << dotted;
    std::ostringstream ours;
    EXPECT_EQ(asn1::WriteOidDer(dotted, ours), KRO_OK);
    EXPECT_EQ(ours.str(), theirs) << dotted;
    // Wraps the element in a SEQUENCE with a DER length, so the parser gets a constructed node
    // holding the OID.
    const std::string wrapped = "\x30" + asn1::DerLengthOctets(theirs.size()) + theirs;
    const asn1::ParseResult result = MustParse(wrapped);
    EXPECT_TRUE(result.tree->ContainsOid(dotted)) << dotted;
  }
}

// OIDs and the serial number as Python's cryptography reads them.
const char* kPythonFacts = R"PY(
import sys
from cryptography import x509
for path in sys.argv[1:]:
    cert = x509.load_der_x509_certificate(open(path, 'rb').read())
    oids = {cert.signature_algorithm_oid.dotted_string}
    for name in (cert.subject, cert.issuer):
        for attr in name:
            oids.add(attr.oid.dotted_string)
    for ext in cert.extensions:
        oids.add(ext.oid.dotted_string)
    print(path, cert.serial_number, ' '.join(sorted(oids)))
)PY";

// Each sampled certificate is written as c<n>.der. byFile maps that exact path, which the script
// prints back, to its certificate.
TEST(CertStore, OidsAndSerialMatchPythonCryptography) {
  TempDir dir;
  const fs::path script = dir.Write("facts.py", kPythonFacts);
  std::map<std::string, const StoreCert*> byFile;
  std::string args;
  int n = 0;
  for (const StoreCert* cert : Sample()) {
    const fs::path file = dir.Write("c" + std::to_string(n++) + ".der", cert->der);
    byFile[file.string()] = cert;
    args += " '" + file.string() + "'";
  }
  const std::string out = RunCommand("/usr/bin/python3 '" + script.string() + "'" + args);
  std::istringstream in(out);
  std::string path, serial, line;
  int checked = 0;
  // Each output line holds the path, the decimal serial, then the OIDs. at() throws if the script
  // printed a path that was not written.
  while (in >> path >> serial && std::getline(in, line)) {
    const StoreCert* cert = byFile.at(path);
    SCOPED_TRACE(cert->path.string());
    const asn1::ParseResult result = MustParse(cert->der);
    std::istringstream oids(line);
    std::string oid;
    while (oids >> oid) EXPECT_TRUE(result.tree->ContainsOid(oid)) << oid;
    // TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, ... }
    const AObjRef tbs = *result.tree->Child(0);
    // If the first TBS child has tag 0xA0 (explicit [0] version), the serial is the second child;
    // otherwise it is the first.
    const AObjRef serialNode = *tbs->Child((*tbs->Child(0))->Tag() == 0xA0 ? 1 : 0);
    std::ostringstream decimal;
    // The serial's whole encoding, header included, goes to SerialToDecimal.
    EXPECT_EQ(Krnl::SerialToDecimal(asn1::EncodeToString(*serialNode, cert->der), decimal),
              KRO_OK);
    EXPECT_EQ(decimal.str(), serial);
    ++checked;
  }
  // Every written file must have produced a line.
  EXPECT_EQ(checked, static_cast<int>(byFile.size()));
}

// Every string node of every certificate as XML text, read back by Python's
// XML parser (which refuses invalid UTF-8 and characters XML forbids).
void CollectStrings(const AObjRef& node, const std::string& input, std::string& xml) {
  // Unset children, such as clones of verbatim nodes, are skipped.
  if (!node.IsSet()) return;
  if (node->IsConstructed()) {
    for (const AObjRef& child : *node->Children()) CollectStrings(child, input, xml);
    return;
  }
  switch (node->Tag()) {
    // The ASN.1 character-string types: UTF8, Numeric, Printable, T61, Videotex, IA5, Graphic,
    // Visible, General, Universal and BMP. The time types 23 and 24 are left out.
    case 12: case 18: case 19: case 20: case 21: case 22: case 25: case 26: case 27:
    case 28: case 30:
      // DisplayText escapes markup ("a<b" becomes "a&lt;b" in the writer tests), so its result
      // goes into the element as is.
      xml += "<s>" + node->DisplayText(input) + "</s>\n";
      break;
    default:
      break;
  }
}

// Parses each file, prints BAD with the error for each failure and DONE with the failure count. It
// also prints the texts of tugra.xml.
const char* kPythonXml = R"PY(
import sys, xml.etree.ElementTree as ET
bad = 0
for path in sys.argv[1:]:
    try:
        root = ET.fromstring(open(path, 'rb').read())
        if path.endswith('tugra.xml'):
            print('TEXT', ' | '.join(s.text or '' for s in root))
    except Exception as e:
        bad += 1
        print('BAD', path, e)
print('DONE', bad)
)PY";

TEST(CertStore, StringNodesGiveWellFormedXml) {
  TempDir dir;
  const fs::path script = dir.Write("check_xml.py", kPythonXml);
  std::string args;
  int n = 0;
  bool sawTugra = false;
  for (const StoreCert& cert : StoreCerts()) {
    const asn1::ParseResult result = MustParse(cert.der);
    std::string xml = "<r>\n";
    CollectStrings(result.tree, cert.der, xml);
    xml += "</r>\n";
    const bool tugra = cert.path.filename() == kTugraFile;
    sawTugra |= tugra;
    // The Tugra file gets a fixed name so the script knows whose texts to print.
    const std::string name = tugra ? "tugra.xml" : "c" + std::to_string(n++) + ".xml";
    args += " '" + dir.Write(name, xml).string() + "'";
  }
  const std::string out = RunCommand("/usr/bin/python3 '" + script.string() + "'" + args);
  // "DONE 0" means every file parsed.
  EXPECT_NE(out.find("DONE 0"), std::string::npos) << out;
  // Checked only when the store holds the Tugra file.
  if (sawTugra) {
    EXPECT_NE(out.find("Tu\xC4\x9Fra"), std::string::npos) << out;  // "Tuğra"
  }
}

// Checks every view and the writer of a tree built from damaged input.
void CheckTree(const AObjRef& node, const std::string& input) {
  if (!node.IsSet()) return;
  const Krnl::ByteView view = node->ContentView(input, 0);
  // A view may point into the input or elsewhere. When it points into the input, its range must
  // lie inside it; the widening to 64 bits keeps the sum from wrapping.
  if (view.bytes == &input) {
    ASSERT_LE(uint64_t{view.offset} + view.length, input.size());
  }
  if (node->IsConstructed()) {
    for (const AObjRef& child : *node->Children()) CheckTree(child, input);
  } else {
    (void)node->DisplayText(input);
  }
}

// Parses without limits and then with depth 2 and length 100. A tree that comes back even from a
// failed parse gets every view and the writer run on it. Size and clone checks run only on
// success, and the clone's output is compared only for the unlimited parse.
void ParseDamaged(const std::string& input) {
  const unsigned depth = 2, length = 100;
  for (const bool limited : {false, true}) {
    asn1::ParseResult result;
    const bool ok = asn1::ParseDerTree(input, &result, limited ? &depth : nullptr,
                                       limited ? &length : nullptr);
    if (!result.tree.IsSet()) continue;
    CheckTree(result.tree, input);
    const std::string written = asn1::EncodeToString(*result.tree, input);
    if (ok) {
      EXPECT_EQ(written.size(), result.tree->EncodedSize());
      const AObjRef copy = result.tree->Clone(input);
      if (!limited) {
        EXPECT_EQ(asn1::EncodeToString(*copy, std::string()), written);
      }
    }
  }
}

TEST(Damaged, EveryTruncationOfACertificateIsRefused) {
  const std::string der = ReadFile(kFixtures / "ec_cert.der");
  ASSERT_GT(der.size(), 100u);
  // Every proper prefix, from 1 byte to size-1 bytes.
  for (size_t n = 1; n < der.size(); ++n) {
    const std::string prefix = der.substr(0, n);
    std::string loaded;
    const kroStatus status =
        Krnl::LoadDerInput(prefix.data(), static_cast<int64_t>(prefix.size()), loaded);
    // The loader may accept a prefix or report a decode error, but nothing else.
    EXPECT_TRUE(status == KRO_OK || status == KRO_E_DECODE) << n;
    asn1::ParseResult result;
    EXPECT_FALSE(asn1::ParseDerTree(prefix, &result, nullptr, nullptr)) << n;
    ParseDamaged(prefix);
  }
}

TEST(Damaged, RandomByteFlipsOfCertificates) {
  std::mt19937 rng(20240611);
  std::vector<std::string> inputs = {ReadFile(kFixtures / "ec_cert.der"),
                                     ReadFile(kFixtures / "signed_ber.p7")};
  for (const StoreCert* cert : Sample()) inputs.push_back(cert->der);
  for (const std::string& original : inputs) {
    ASSERT_FALSE(original.empty());
    for (int round = 0; round < 1500; ++round) {
      std::string input = original;
      // Overwrites 1 to 3 random positions with random bytes; a byte may land on its own value,
      // leaving the input unchanged.
      const int flips = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < flips; ++i) {
        input[rng() % input.size()] = static_cast<char>(rng() & 0xFF);
      }
      std::string loaded;
      // The loader's output is parsed only when it succeeds with some bytes; the raw input is
      // always parsed.
      if (Krnl::LoadDerInput(input.data(), static_cast<int64_t>(input.size()), loaded) ==
              KRO_OK &&
          !loaded.empty()) {
        ParseDamaged(loaded);
      }
      ParseDamaged(input);
    }
  }
}

}  // namespace

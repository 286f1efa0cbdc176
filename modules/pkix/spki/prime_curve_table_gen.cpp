// Writes the source of the table in prime_curve_table.h to the file its one
// argument names: for each named prime curve of Crypto++, its dotted OID and
// its ECParameters in explicit form, uncompressed base point, as the
// library's own encoder writes them.
#include <cryptopp/eccrypto.h>
#include <cryptopp/ecp.h>
#include <cryptopp/filters.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Every octet as \xHH, so no digit after an escape is read into it.
std::string Escaped(const std::string& bytes) {
  std::string out;
  char octet[5];
  for (const unsigned char c : bytes) {
    std::snprintf(octet, sizeof(octet), "\\x%02X", c);
    out += octet;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prime_curve_table_gen OUTPUT.cpp\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Written by prime_curve_table_gen from Crypto++'s named prime curves.\n"
         "#include \"modules/pkix/spki/prime_curve_table.h\"\n\n"
         "namespace x509 {\n\n"
         "using namespace std::string_view_literals;\n\n"
         "const PrimeCurve kPrimeCurves[] = {\n";
  size_t count = 0;
  CryptoPP::OID oid;
  while (!(oid = CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>::
               GetNextRecommendedParametersOID(oid))
              .Empty()) {
    std::string dotted;
    for (const CryptoPP::word32 arc : oid.GetValues()) {
      dotted += (dotted.empty() ? "" : ".") + std::to_string(arc);
    }
    CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> params(oid);
    params.SetEncodeAsOID(false);
    params.SetPointCompression(false);
    std::string der;
    {
      CryptoPP::StringSink sink(der);
      params.DEREncode(sink);
    }
    out << "    {\"" << dotted << "\"sv, \"" << Escaped(der) << "\"sv},\n";
    ++count;
  }
  out << "};\n\nconst size_t kPrimeCurveCount = " << count << ";\n\n}  // namespace x509\n";
  out.close();
  if (count == 0 || !out) {
    std::fprintf(stderr, "prime_curve_table_gen: %s not written\n", argv[1]);
    return 1;
  }
  return 0;
}

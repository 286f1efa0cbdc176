// The PKCS#12 key derivation against OpenSSL's (an independent
// implementation of RFC 7292 Appendix B), and the small readers beside it.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <cryptopp/secblock.h>

#include "kernel/asn1/obj_nodes.h"
#include "modules/pkcs12/key_usage_text.h"
#include "modules/pkcs12/pbe_decrypt.h"

namespace {

// A zero byte before each ASCII character, then two zero bytes: "ab" gives 00 61 00 62 00 00.
std::string Bmp(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += std::string(1, '\0') + c;
  return out + std::string(2, '\0');
}

// Reference derivation with SHA-1; password and salt are copied because PKCS12_key_gen_uni takes
// non-const pointers, and purpose is the RFC 7292 B.3 ID byte: 1 key, 2 IV, 3 MAC key.
std::string OpenSslDerive(const std::string& password, const std::string& salt, int purpose,
                          int iterations, size_t length) {
  std::string out(length, '\0');
  std::string pass = password;
  std::string s = salt;
  EXPECT_EQ(PKCS12_key_gen_uni(reinterpret_cast<unsigned char*>(pass.data()),
                               static_cast<int>(pass.size()),
                               reinterpret_cast<unsigned char*>(s.data()),
                               static_cast<int>(s.size()), purpose, iterations,
                               static_cast<int>(length),
                               reinterpret_cast<unsigned char*>(out.data()), EVP_sha1()),
            1);
  return out;
}

TEST(P12Kdf, MatchesOpenSsl) {
  // The cases cover an empty password and one made only of the terminator, which must give
  // different keys, a 21-byte salt and a 202-byte password that aren't multiples of SHA-1's
  // 64-byte block, and a non-ASCII BMP character.
  const struct {
    const char* name;
    std::string password;
    std::string salt;
    uint32_t iterations;
  } cases[] = {
      {"bmp_password", Bmp("kro-Test1"), "\x01\x02\x03\x04\x05\x06\x07\x08", 2048},
      {"one_iteration", Bmp("x"), "saltsalt", 1},
      {"empty_password", "", "saltsalt", 3},
      {"terminator_only", std::string(2, '\0'), "saltsalt", 3},
      {"long_password_odd_salt", Bmp(std::string(100, 'p')), "0123456789abcdefghijk", 7},
      {"umlaut", std::string("\0\xE4\0\0", 4), "s", 2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const uint8_t purpose : {1, 2, 3}) {
      // 5, 8, 24 and 20 are the RC2-40 key, the IV, the triple DES key and a SHA-1 MAC key; 64
      // needs four 20-byte rounds, the last one cut short.
      for (const size_t length : {size_t{5}, size_t{8}, size_t{24}, size_t{20}, size_t{64}}) {
        std::string ours(length, '\0');
        p12::DerivePkcs12Key(reinterpret_cast<uint8_t*>(ours.data()), length, purpose, c.password,
                             c.salt, c.iterations);
        EXPECT_EQ(ours, OpenSslDerive(c.password, c.salt, purpose,
                                      static_cast<int>(c.iterations), length))
            << "purpose " << int{purpose} << " length " << length;
      }
    }
  }
}

TEST(P12Kdf, IterationCountReader) {
  const asn1::Input none = Krnl::MakeRef<std::string>();
  // The reader accepts only an INTEGER (tag 02) from 1 up to the cap 1000000 (0F 42 40); zero,
  // negatives such as 80, empty content and larger values fail, while a leading 00, as in 00 80 =
  // 128, is allowed.
  const struct {
    const char* name;
    uint16_t tag;
    std::string content;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"2048", 0x02, std::string("\x08\x00", 2), true, 2048},
      {"one", 0x02, "\x01", true, 1},
      {"leading_zero", 0x02, std::string("\x00\x80", 2), true, 128},
      {"cap", 0x02, "\x0F\x42\x40", true, 1000000},
      {"above_cap", 0x02, "\x0F\x42\x41", false, 0},
      {"zero", 0x02, std::string(1, '\0'), false, 0},
      {"negative", 0x02, "\x80", false, 0},
      {"empty", 0x02, "", false, 0},
      {"uint32_max", 0x02, std::string("\x00\xFF\xFF\xFF\xFF", 5), false, 0},
      {"octet_string", 0x04, "\x08", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const asn1::AObjRef node = asn1::MakeObjFull(c.tag, c.content);
    uint32_t value = 0;
    EXPECT_EQ(p12::ReadIterationCount(node, none, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(P12Kdf, PbeTable) {
  int32_t cipher = 0, hash = 0, key = 0, iv = 0;
  // The two RFC 7292 PBE OIDs the table knows: the triple DES one with a 24-byte key and the
  // RC2-40 one with a 5-byte key, both with an 8-byte IV.
  ASSERT_TRUE(p12::LookupPbeAlgorithm("1.2.840.113549.1.12.1.3", &cipher, &hash, &key, &iv));
  EXPECT_EQ(std::tuple(cipher, hash, key, iv), std::tuple(1304, 1402, 24, 8));
  ASSERT_TRUE(p12::LookupPbeAlgorithm("1.2.840.113549.1.12.1.6", &cipher, &hash, &key, &iv));
  EXPECT_EQ(std::tuple(cipher, hash, key, iv), std::tuple(1307, 1402, 5, 8));
  // Another RFC 7292 scheme, PBES2 and the empty string are all refused, and cipher keeps the -1
  // set before the call.
  for (const char* other : {"1.2.840.113549.1.12.1.1", "1.2.840.113549.1.5.13", ""}) {
    cipher = -1;
    EXPECT_FALSE(p12::LookupPbeAlgorithm(other, &cipher, &hash, &key, &iv));
    EXPECT_EQ(cipher, -1);
  }
}

TEST(P12Kdf, KeyUsageTextReadsNineBits) {
  // The first byte of the BIT STRING is skipped and nine bits are read from the bytes after it,
  // padded with 0: in 00 01 7F FF the bits 00000001 and the top bit of 7F give 000000010.
  EXPECT_EQ(p12::KeyUsageText(std::string("\x05\xA0", 2)), "101000000");
  EXPECT_EQ(p12::KeyUsageText(std::string("\x07\x80\x80", 3)), "100000001");
  EXPECT_EQ(p12::KeyUsageText(""), "000000000");
  EXPECT_EQ(p12::KeyUsageText(std::string("\x00\x01\x7F\xFF", 4)), "000000010");
}

}  // namespace

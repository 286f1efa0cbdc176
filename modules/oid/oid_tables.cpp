/*
 * Fills the two built-in tables that OidManager::FillTables turns into maps: combined signature
 * names keyed by (signature-algorithm name, digest name), and XML Signature and XML Encryption
 * algorithm URIs with their dotted OIDs. The row counts must match the bounds in oid_tables.h: 9
 * RSA groups of 3 rows plus 4 DSA rows make 31, and the URI table has 19 rows. A row with the same
 * key as an earlier one replaces it when the maps are filled.
 */
#include "modules/oid/oid_tables.h"

// Namespaces of the algorithm URIs: XML Signature (RFC 3275), its additional
// algorithms (RFC 4051) and XML Encryption.
#define KRO_DSIG_CORE "http://www.w3.org/2000/09/xmldsig#"
// Namespace of the MD5, SHA-224, SHA-384, RSA and ECDSA URIs below.
#define KRO_DSIG_MORE "http://www.w3.org/2001/04/xmldsig-more#"
// Namespace of the SHA-256, SHA-512 and RIPEMD-160 digest URIs, not either signature namespace.
#define KRO_XML_ENC "http://www.w3.org/2001/04/xmlenc#"

// Each digest gives one combined name for all three RSA signature names.
// clang-format off
#define KRO_RSA_GROUP(digest, combined)     \
  {"rsaEncryption", digest, combined},      \
  {"rsaEncryption1", digest, combined},     \
  {"rsaSignature1", digest, combined}
// clang-format on

const SignatureNameRow kSignatureNameRows[kSignatureNameRowCount] = {
    KRO_RSA_GROUP("MD2", "md2WithRSAEncryption"),
    KRO_RSA_GROUP("MD4", "md4WithRSAEncryption"),
    KRO_RSA_GROUP("MD5", "md5WithRSAEncryption"),
    KRO_RSA_GROUP("SHA-1", "sha1WithRSAEncryption"),
    KRO_RSA_GROUP("SHA-256", "sha256WithRSAEncryption"),
    KRO_RSA_GROUP("SHA-384", "sha384WithRSAEncryption"),
    KRO_RSA_GROUP("SHA-512", "sha512WithRSAEncryption"),
    KRO_RSA_GROUP("SHA-1024", "sha1024WithRSAEncryption"),
    KRO_RSA_GROUP("RIPEMD-160", "ripemd160WithRSASignature"),
    {"DSASignature", "SHA-1", "sha1WithDSASignature"},
    {"DSASignature", "SHA-224", "sha224WithDSASignature"},
    {"DSASignature", "SHA-256", "sha256WithDSASignature"},
    // Kept as spelled ("Encryption"): it is the name callers look up.
    {"DSASignature", "SHA-384", "sha384WithDSAEncryption"},
};

// Each URI is one literal made by joining a namespace with its suffix, e.g. KRO_DSIG_MORE
// "rsa-sha256". Every OID appears once, so the inverse map by OID also gets 19 entries.
const DsigUriRow kDsigUriRows[kDsigUriRowCount] = {
    {KRO_DSIG_MORE "md5", "1.2.840.113549.2.5"},
    {KRO_DSIG_CORE "sha1", "1.3.14.3.2.26"},
    {KRO_DSIG_MORE "sha224", "2.16.840.1.101.3.4.2.4"},
    {KRO_XML_ENC "sha256", "2.16.840.1.101.3.4.2.1"},
    {KRO_DSIG_MORE "sha384", "2.16.840.1.101.3.4.2.2"},
    {KRO_XML_ENC "sha512", "2.16.840.1.101.3.4.2.3"},
    {KRO_XML_ENC "ripemd160", "1.3.36.3.2.1"},
    {KRO_DSIG_MORE "rsa-md5", "1.2.840.113549.1.1.4"},
    {KRO_DSIG_CORE "rsa-sha1", "1.2.840.113549.1.1.5"},
    {KRO_DSIG_MORE "rsa-sha224", "1.2.840.113549.1.1.14"},
    {KRO_DSIG_MORE "rsa-sha256", "1.2.840.113549.1.1.11"},
    {KRO_DSIG_MORE "rsa-sha384", "1.2.840.113549.1.1.12"},
    {KRO_DSIG_MORE "rsa-sha512", "1.2.840.113549.1.1.13"},
    {KRO_DSIG_MORE "rsa-ripemd160", "1.3.36.3.3.1.2"},
    {KRO_DSIG_MORE "ecdsa-sha1", "1.2.840.10045.4.1"},
    {KRO_DSIG_MORE "ecdsa-sha224", "1.2.840.10045.4.3.1"},
    {KRO_DSIG_MORE "ecdsa-sha256", "1.2.840.10045.4.3.2"},
    {KRO_DSIG_MORE "ecdsa-sha384", "1.2.840.10045.4.3.3"},
    {KRO_DSIG_MORE "ecdsa-sha512", "1.2.840.10045.4.3.4"},
};

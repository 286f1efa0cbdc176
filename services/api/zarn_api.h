// The C interface of the application services: the ZARN_ exports.
//
// A handle is the address of a module clone that an Open issued; it is valid
// until its Close and only in this library. Words that the host passes
// through to the outside modules are pointer-sized.
#pragma once

#include <cstdint>

#include "kernel/contract/host_service_table.h"
#include "kernel/export/byte_string.h"
#include "kernel/runtime/kro_status.h"
#include "services/facets/pdf_facets.h"

using ZarnHandle = void*;
using ZarnWord = intptr_t;

extern "C" {
// Brings the handle set into being, with the module registry ahead of it, then passes the host
// table to the registry's InitApplications and returns that status.
KRO_EXPORT kroStatus ZARN_InitApplications(const kroServices::HostServiceTable* host);
// Returns InitJavaLibraries' status unchanged.
KRO_EXPORT kroStatus ZARN_InitJavaLibraries();
// The order matters. Extractor documents are given up first. Then every live handle whose clone's
// library is in the registry's loaded set is unregistered. Only then does ReleaseAll free the
// libraries and supply the result.
KRO_EXPORT kroStatus ZARN_ReleaseApplications();

// Kind kSigEmbedder. The names come from the registry as a sorted set; an allocation failure while
// listing or exporting gives KRO_E_NO_MEMORY.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_GetProviders(char*** outArray, int32_t* outCount);
// A NULL provider gives KRO_E_INVALID_ARG before the registry is asked.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_GetFormats(const char* provider, char*** outArray,
                                               int32_t* outCount);
// A handle is issued even when the embedder's own Open fails. The host then gets that Open's
// status with *out already set, so it must still close the handle. Only a NULL provider or out, or
// no clone for the provider, ends in KRO_E_INVALID_ARG with no handle.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_Open(const char* provider, const char* format,
                                         const void* pdfOrPath, uint32_t length, ZarnHandle* out,
                                         App::SignCallback callback, int32_t userData);
// params go to the embedder's PrepareDocument as given; a handle that is not a live embedder gives
// KRO_E_INVALID_ARG.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_PrepareDocument(ZarnHandle h, const ByteStringList* params);
// Both words must be nonzero; zero in either gives KRO_E_INVALID_ARG before the handle is looked
// up.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_GetPreparedDocument(ZarnHandle h, ZarnWord a, ZarnWord b);
// Same checks as GetPreparedDocument: a NULL handle or a zero word is refused up front.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_EmbedSignature(ZarnHandle h, ZarnWord a, ZarnWord b);
// The signed document's bytes belong to the embedder: they stay valid until
// the next ZARN_SigEmbPDF_Open or ZARN_SigEmbPDF_Close of any embedder handle
// (all share one document) and are not freed by the caller.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_GetSignedDocument(ZarnHandle h, const void** outPdf,
                                                      int32_t* outLength);
// Goes through ZARN_EncP7EnvelData_Close, which tries the handle as a PKCS#7 envelope clone first
// and otherwise closes it as an embedder clone.
KRO_EXPORT kroStatus ZARN_SigEmbPDF_Close(ZarnHandle h);

KRO_EXPORT kroStatus ZARN_SigExtrPDF_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_SigExtrPDF_GetFormats(const char* provider, char*** outArray,
                                                int32_t* outCount);
// As with the embedder's Open, a handle is issued whatever the extractor's Open returns, and that
// status is passed back.
KRO_EXPORT kroStatus ZARN_SigExtrPDF_Open(const char* provider, const char* format,
                                          const void* pdfOrPath, uint32_t length, ZarnHandle* out);
// outList and outCount go straight to the extractor facet's GetSignatures.
KRO_EXPORT kroStatus ZARN_SigExtrPDF_GetSignatures(ZarnHandle h, ByteStringList** outList,
                                                   int32_t* outCount);
// Runs the extractor facet's Close while the handle is still live, then unregisters it.
KRO_EXPORT kroStatus ZARN_SigExtrPDF_Close(ZarnHandle h);

KRO_EXPORT kroStatus ZARN_DocValidatorPDF_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_DocValidatorPDF_GetFormats(const char* provider, char*** outArray,
                                                     int32_t* outCount);
// sourceKind 1 treats source as a UTF-8 path and does not pass length; any other value reads
// length bytes at source. If the opening step fails, the clone is freed and KRO_E_NOT_INITIALISED
// comes back with no handle.
KRO_EXPORT kroStatus ZARN_DocValidatorPDF_Open(const char* provider, const char* format,
                                               const void* source, uint32_t length,
                                               uint8_t sourceKind, ZarnHandle* out);
// Shares its body with ZARN_PdfExpa_GetReportXML. A NULL handle, outXml or outLength gives
// KRO_E_INVALID_ARG, and a validator handle is tried before a PdfExpa one.
KRO_EXPORT kroStatus ZARN_DocValidatorPDF_GetReportXML(ZarnHandle h, void** outXml,
                                                       int32_t* outLength);
// Closes a handle of either report kind, checking the validator kind first.
KRO_EXPORT kroStatus ZARN_DocValidatorPDF_Close(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_PdfExpa_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_PdfExpa_GetFormats(const char* provider, char*** outArray,
                                             int32_t* outCount);
// Same opening rules as ZARN_DocValidatorPDF_Open, over the PdfExpa module.
KRO_EXPORT kroStatus ZARN_PdfExpa_Open(const char* provider, const char* format,
                                       const void* source, uint32_t length, uint8_t sourceKind,
                                       ZarnHandle* out);
// Forwards to ZARN_DocValidatorPDF_GetReportXML, so it also accepts a validator handle.
KRO_EXPORT kroStatus ZARN_PdfExpa_GetReportXML(ZarnHandle h, void** outXml, int32_t* outLength);
// Forwards to ZARN_DocValidatorPDF_Close, so either report kind is accepted.
KRO_EXPORT kroStatus ZARN_PdfExpa_Close(ZarnHandle h);

KRO_EXPORT kroStatus ZARN_Cipher_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_Cipher_GetFormats(const char* provider, char*** outArray,
                                            int32_t* outCount);
// A negative keyLength or ivLength, or a NULL provider, format or out, gives KRO_E_INVALID_ARG.
// The two parameters, the key and the IV are stored on the clone's facet before the handle is
// issued, and each later call on the handle works with them.
KRO_EXPORT kroStatus ZARN_Cipher_Open(const char* provider, const char* format, int32_t param1,
                                      int32_t param2, const char* key, int32_t keyLength,
                                      const char* iv, int32_t ivLength, ZarnHandle* out);
// Encrypt, Decrypt, EncryptFile and DecryptFile all end in the facet's single Crypt call with a
// different entry; the four words are handed through unchanged.
KRO_EXPORT kroStatus ZARN_Cipher_Encrypt(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                         ZarnWord d);
KRO_EXPORT kroStatus ZARN_Cipher_Decrypt(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                         ZarnWord d);
KRO_EXPORT kroStatus ZARN_Cipher_EncryptFile(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                             ZarnWord d);
KRO_EXPORT kroStatus ZARN_Cipher_DecryptFile(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                             ZarnWord d);
// RSA encryption has its own facet method rather than a Crypt entry.
KRO_EXPORT kroStatus ZARN_Cipher_EncryptRSA(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                            ZarnWord d);
// Init passes the facet only the entry that names its direction.
KRO_EXPORT kroStatus ZARN_Cipher_EncryptBlock_Init(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_Cipher_DecryptBlock_Init(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_Cipher_EncryptBlock_Update(ZarnHandle h, ZarnWord a, ZarnWord b,
                                                     ZarnWord c, ZarnWord d);
KRO_EXPORT kroStatus ZARN_Cipher_DecryptBlock_Update(ZarnHandle h, ZarnWord a, ZarnWord b,
                                                     ZarnWord c, ZarnWord d);
// Encrypt's Final takes two words and Decrypt's takes none; each calls its own facet method.
KRO_EXPORT kroStatus ZARN_Cipher_EncryptBlock_Final(ZarnHandle h, ZarnWord a, ZarnWord b);
KRO_EXPORT kroStatus ZARN_Cipher_DecryptBlock_Final(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_Cipher_GetRandom(ZarnHandle h, ZarnWord a, ZarnWord b);
// Runs the facet's Close, then unregisters the handle.
KRO_EXPORT kroStatus ZARN_Cipher_Close(ZarnHandle h);

KRO_EXPORT kroStatus ZARN_EncP7_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_EncP7_GetFormats(const char* provider, char*** outArray,
                                           int32_t* outCount);
// All three EncP7 opens make a CkroEncP7EnvelDataModule clone, so one handle type serves the
// Utils, EnvelData and SignedData calls.
KRO_EXPORT kroStatus ZARN_EncP7Utils_Open(const char* provider, const char* format, ZarnWord a,
                                          ZarnWord b, ZarnHandle* out);
KRO_EXPORT kroStatus ZARN_EncP7Utils_Attach(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                            ZarnWord d);
KRO_EXPORT kroStatus ZARN_EncP7Utils_Detach(ZarnHandle h, ZarnWord a, ZarnWord b, ZarnWord c,
                                            ZarnWord d);
KRO_EXPORT kroStatus ZARN_EncP7Utils_EmbedRevocValues(ZarnHandle h, ZarnWord a, ZarnWord b,
                                                      ZarnWord c, ZarnWord d);
KRO_EXPORT kroStatus ZARN_EncP7Utils_Close(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_EncP7EnvelData_Open(const char* provider, const char* format,
                                              ZarnHandle* out);
// The eight words reach the facet as one array in argument order, with w0 first.
KRO_EXPORT kroStatus ZARN_EncP7EnvelData_AddKeyTransRecipientInfo(
    ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2, ZarnWord w3, ZarnWord w4, ZarnWord w5,
    ZarnWord w6, ZarnWord w7);
KRO_EXPORT kroStatus ZARN_EncP7EnvelData_AddEncryptedContentInfo(
    ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2, ZarnWord w3, ZarnWord w4, ZarnWord w5,
    ZarnWord w6, ZarnWord w7);
KRO_EXPORT kroStatus ZARN_EncP7EnvelData_Encode(ZarnHandle h, ZarnWord a, ZarnWord b);
// Also closes signature embedder handles. A handle that is not a live envelope clone is closed as
// an embedder, and a handle of neither kind gives KRO_E_INVALID_ARG.
KRO_EXPORT kroStatus ZARN_EncP7EnvelData_Close(ZarnHandle h);
KRO_EXPORT kroStatus ZARN_EncP7SignedData_Open(const char* provider, const char* format,
                                               ZarnHandle* out);
// Ten words, packed in order into one array for the facet.
KRO_EXPORT kroStatus ZARN_EncP7SignedData_AddSignerInfo(ZarnHandle h, ZarnWord w0, ZarnWord w1,
                                                        ZarnWord w2, ZarnWord w3, ZarnWord w4,
                                                        ZarnWord w5, ZarnWord w6, ZarnWord w7,
                                                        ZarnWord w8, ZarnWord w9);
KRO_EXPORT kroStatus ZARN_EncP7SignedData_AddSignerCertificate(ZarnHandle h, ZarnWord a,
                                                               ZarnWord b);
KRO_EXPORT kroStatus ZARN_EncP7SignedData_Encode(ZarnHandle h, ZarnWord a, ZarnWord b);
// Runs SignedDataClose on the same module class, so it accepts any live EncP7 handle.
KRO_EXPORT kroStatus ZARN_EncP7SignedData_Close(ZarnHandle h);

KRO_EXPORT kroStatus ZARN_TiffTxtParser_GetProviders(char*** outArray, int32_t* outCount);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_GetFormats(const char* provider, char*** outArray,
                                                   int32_t* outCount);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_Open(const char* provider, const char* format,
                                             ZarnHandle* out);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_Initialize(ZarnHandle h, ZarnWord a, ZarnWord b);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_Uninitalize(ZarnHandle h, ZarnWord a);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_File(ZarnHandle h, ZarnWord w0, ZarnWord w1, ZarnWord w2,
                                             ZarnWord w3, ZarnWord w4);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_Buffer(ZarnHandle h, ZarnWord w0, ZarnWord w1,
                                               ZarnWord w2, ZarnWord w3, ZarnWord w4,
                                               ZarnWord w5);
KRO_EXPORT kroStatus ZARN_TiffTxtParser_Close(ZarnHandle h);
}

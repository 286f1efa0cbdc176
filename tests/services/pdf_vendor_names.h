// The PDF vendor's export names as its Windows libraries carry them
// (stdcall-decorated: "_" name "@" argument bytes), in the binding order of
// each facet. The bindings and the stand-ins use the undecorated names.
#pragma once

#include <string>

namespace kro_test {

// The embedding facet's names, in the order its bindings are made, so an entry's index is its
// place in the facet. The number after '@' counts argument bytes: '_PdfSignatureSetPageNo@8' takes
// two 4-byte words and '_PdfSecureInitialize@0' takes none. The declared bound of 85 fixes the
// array's length, which is what loops over it see; a longer initializer list would not compile.
inline const char* const kDecoratedEmbed[85] = {
    "_PdfRegisterSignatureHandler@4", "_PdfSecureInitialize@0", "_PdfSecureUnInitialize@0",
    "_PdfSecureCreateObject@0", "_PdfSecureDestroyObject@4", "_PdfSecureGetErrorCode@4",
    "_PdfSecureOpenA@12", "_PdfSecureOpenW@12", "_PdfSecureOpenMemA@16", "_PdfSecureOpenMemA@16",
    "_PdfSecureClose@4", "_PdfSecureSaveAsA@32", "_PdfSecureSaveAsW@32",
    "_PdfSecureSaveInMemoryA@28", "_PdfSecureSaveInMemoryW@28", "_PdfSecureGetPdf@4",
    "_PdfSecureGetSignatureCount@4", "_PdfSecureGetSignature@8", "_PdfSecureAddSignature@8",
    "_PdfSecureAddSignatureField@8", "_PdfSecureAddPreparedSignature@8",
    "_PdfSecureSignPreparedSignature@8", "_PdfSecureValidateSignature@8",
    "_PdfSignatureCreateObject@0", "_PdfSignatureDestroyObject@4",
    "_PdfSignatureGetDocumentHasBeenModified@4", "_PdfSignatureGetHasSignature@4",
    "_PdfSignatureGetPageNo@4", "_PdfSignatureSetPageNo@8", "_PdfSignatureGetStrokeColor@4",
    "_PdfSignatureSetStrokeColor@8", "_PdfSignatureGetFillColor@4", "_PdfSignatureSetFillColor@8",
    "_PdfSignatureGetFontSize1@4", "_PdfSignatureSetFontSize1@8", "_PdfSignatureGetFontSize2@4",
    "_PdfSignatureSetFontSize2@8", "_PdfSignatureGetLineWidth@4", "_PdfSignatureSetLineWidth@8",
    "_PdfSignatureGetRect@4", "_PdfSignatureSetRect@8", "_PdfSignatureGetDateA@4",
    "_PdfSignatureGetDateW@4", "_PdfSignatureSetDateA@8", "_PdfSignatureSetDateW@8",
    "_PdfSignatureGetFieldNameA@4", "_PdfSignatureGetFieldNameW@4",
    "_PdfSignatureSetFieldNameA@8", "_PdfSignatureSetFieldNameW@8",
    "_PdfSignatureGetImageFileNameA@4", "_PdfSignatureGetImageFileNameW@4",
    "_PdfSignatureSetImageFileNameA@8", "_PdfSignatureSetImageFileNameW@8",
    "_PdfSignatureGetNameA@4", "_PdfSignatureGetNameW@4", "_PdfSignatureSetNameA@8",
    "_PdfSignatureSetNameW@8", "_PdfSignatureGetReasonA@4", "_PdfSignatureGetReasonW@4",
    "_PdfSignatureSetReasonA@8", "_PdfSignatureSetReasonW@8", "_PdfSignatureGetLocationA@4",
    "_PdfSignatureGetLocationW@4", "_PdfSignatureSetLocationA@8", "_PdfSignatureSetLocationW@8",
    "_PdfSignatureGetFontName1A@4", "_PdfSignatureGetFontName1W@4",
    "_PdfSignatureSetFontName1A@8", "_PdfSignatureSetFontName1W@8",
    "_PdfSignatureGetFontName2A@4", "_PdfSignatureGetFontName2W@4",
    "_PdfSignatureSetFontName2A@8", "_PdfSignatureSetFontName2W@8", "_PdfSignatureSetFont1Mem@12",
    "_PdfSignatureSetFont2Mem@12", "_PdfSignatureGetText1A@4", "_PdfSignatureGetText1W@4",
    "_PdfSignatureSetText1A@8", "_PdfSignatureSetText1W@8", "_PdfSignatureGetText2A@4",
    "_PdfSignatureGetText2W@4", "_PdfSignatureSetText2A@8", "_PdfSignatureSetText2W@8",
    "_PdfSignatureGetUserData@4", "_PdfSignatureSetUserData@8",
};
// The extraction facet lists the embedder's calls plus the object dup/free pair and the revision
// functions, each at its own position. Its indices therefore do not line up with kDecoratedEmbed,
// and one table cannot be read in place of the other. '_PdfSecureGetRevision@16' carries 16 bytes
// of arguments, four 4-byte words.
inline const char* const kDecoratedExtract[90] = {
    "_PdfRegisterSignatureHandler@4", "_PdfSecureInitialize@0", "_PdfSecureUnInitialize@0",
    "_PdfSecureCreateObject@0", "_PdfSecureDestroyObject@4", "_PdfSignatureDupObject@4",
    "_PdfSignatureFreeObject@4", "_PdfSecureGetErrorCode@4", "_PdfSecureOpenA@12",
    "_PdfSecureOpenW@12", "_PdfSecureOpenMemA@16", "_PdfSecureOpenMemA@16", "_PdfSecureClose@4",
    "_PdfSecureSaveAsA@32", "_PdfSecureSaveAsW@32", "_PdfSecureSaveInMemoryA@28",
    "_PdfSecureSaveInMemoryW@28", "_PdfSecureGetPdf@4", "_PdfSecureGetSignatureCount@4",
    "_PdfSecureGetSignature@8", "_PdfSecureAddSignature@8", "_PdfSecureAddSignatureField@8",
    "_PdfSecureAddPreparedSignature@8", "_PdfSecureSignPreparedSignature@8",
    "_PdfSecureValidateSignature@8", "_PdfSecureGetRevisionCount@4", "_PdfSecureGetRevision@16",
    "_PdfSignatureCreateObject@0", "_PdfSignatureDestroyObject@4",
    "_PdfSignatureGetDocumentHasBeenModified@4", "_PdfSignatureGetRevision@4",
    "_PdfSignatureGetHasSignature@4", "_PdfSignatureGetPageNo@4", "_PdfSignatureSetPageNo@8",
    "_PdfSignatureGetStrokeColor@4", "_PdfSignatureSetStrokeColor@8",
    "_PdfSignatureGetFillColor@4", "_PdfSignatureSetFillColor@8", "_PdfSignatureGetFontSize1@4",
    "_PdfSignatureSetFontSize1@8", "_PdfSignatureGetFontSize2@4", "_PdfSignatureSetFontSize2@8",
    "_PdfSignatureGetLineWidth@4", "_PdfSignatureSetLineWidth@8", "_PdfSignatureGetRect@4",
    "_PdfSignatureSetRect@8", "_PdfSignatureGetDateA@4", "_PdfSignatureGetDateW@4",
    "_PdfSignatureSetDateA@8", "_PdfSignatureSetDateW@8", "_PdfSignatureGetFieldNameA@4",
    "_PdfSignatureGetFieldNameW@4", "_PdfSignatureSetFieldNameA@8",
    "_PdfSignatureSetFieldNameW@8", "_PdfSignatureGetImageFileNameA@4",
    "_PdfSignatureGetImageFileNameW@4", "_PdfSignatureSetImageFileNameA@8",
    "_PdfSignatureSetImageFileNameW@8", "_PdfSignatureGetNameA@4", "_PdfSignatureGetNameW@4",
    "_PdfSignatureSetNameA@8", "_PdfSignatureSetNameW@8", "_PdfSignatureGetReasonA@4",
    "_PdfSignatureGetReasonW@4", "_PdfSignatureSetReasonA@8", "_PdfSignatureSetReasonW@8",
    "_PdfSignatureGetLocationA@4", "_PdfSignatureGetLocationW@4", "_PdfSignatureSetLocationA@8",
    "_PdfSignatureSetLocationW@8", "_PdfSignatureGetFontName1A@4", "_PdfSignatureGetFontName1W@4",
    "_PdfSignatureSetFontName1A@8", "_PdfSignatureSetFontName1W@8",
    "_PdfSignatureGetFontName2A@4", "_PdfSignatureGetFontName2W@4",
    "_PdfSignatureSetFontName2A@8", "_PdfSignatureSetFontName2W@8", "_PdfSignatureSetFont1Mem@12",
    "_PdfSignatureSetFont2Mem@12", "_PdfSignatureGetText1A@4", "_PdfSignatureGetText1W@4",
    "_PdfSignatureSetText1A@8", "_PdfSignatureSetText1W@8", "_PdfSignatureGetText2A@4",
    "_PdfSignatureGetText2W@4", "_PdfSignatureSetText2A@8", "_PdfSignatureSetText2W@8",
    "_PdfSignatureGetUserData@4", "_PdfSignatureSetUserData@8",
};
// The validator facet. Text entry points come in A and W pairs, and the memory opens carry four
// bytes more than the file opens (20 against 16). The array is sized 28 to match.
inline const char* const kDecoratedValidator[28] = {
    "_PdfValidatorInitialize@0", "_PdfValidatorUnInitialize@0", "_PdfValidatorCreateObject@0",
    "_PdfValidatorDestroyObject@4", "_PdfValidatorErrorDupObject@4",
    "_PdfValidatorErrorFreeObject@4", "_PdfValidatorOpenA@16", "_PdfValidatorOpenW@16",
    "_PdfValidatorOpenMemA@20", "_PdfValidatorOpenMemW@20", "_PdfValidatorClose@4",
    "_PdfValidatorValidate@4", "_PdfValidatorGetFirstError@4", "_PdfValidatorGetNextError@4",
    "_PdfValidatorGetErrorCode@4", "_PdfValidatorGetStopOnError@4",
    "_PdfValidatorSetStopOnError@8", "_PdfValidatorGetReportingLevel@4",
    "_PdfValidatorSetReportingLevel@8", "_PdfValidatorGetCategories@4",
    "_PdfValidatorGetCategoryTextA@8", "_PdfValidatorGetCategoryTextW@8",
    "_PdfValidatorErrorGetErrorCode@4", "_PdfValidatorErrorGetMessageA@12",
    "_PdfValidatorErrorGetMessageW@12", "_PdfValidatorErrorGetPageNo@4",
    "_PdfValidatorErrorGetObjectNo@4", "_PdfValidatorErrorGetCount@4",
};
// The content parser facet, whose exports use the Expa prefix. Undecorated serves it all the same,
// because it relies only on the leading underscore and the '@', not on any prefix.
inline const char* const kDecoratedParser[54] = {
    "_ExpaInitialize@0", "_ExpaUnInitialize@0", "_ExpaDocCreateObject@0",
    "_ExpaDocDestroyObject@4", "_ExpaDocClose@4", "_ExpaDocGetLastError@4", "_ExpaDocOpenA@12",
    "_ExpaDocOpenW@12", "_ExpaDocOpenMemA@16", "_ExpaDocOpenMemW@16", "_ExpaDocIsEncrypted@4",
    "_ExpaDocIsLinearized@4", "_ExpaDocGetMajorVersion@4", "_ExpaDocGetMinorVersion@4",
    "_ExpaDocGetPageCount@4", "_ExpaDocGetTitleA@4", "_ExpaDocGetTitleW@4",
    "_ExpaDocGetAuthorA@4", "_ExpaDocGetAuthorW@4", "_ExpaDocGetCreatorA@4",
    "_ExpaDocGetCreatorW@4", "_ExpaDocGetProducerA@4", "_ExpaDocGetProducerW@4",
    "_ExpaDocGetSubjectA@4", "_ExpaDocGetSubjectW@4", "_ExpaDocGetKeywordsA@4",
    "_ExpaDocGetKeywordsW@4", "_ExpaDocGetModDate@4", "_ExpaDocGetCreationDate@4",
    "_ExpaDocGetFirstFontResource@4", "_ExpaDocGetNextFontResource@4",
    "_ExpaDocGetFirstImageResource@4", "_ExpaDocGetNextImageResource@4", "_ExpaDocSetPageNo@8",
    "_ExpaDocGetPage@4", "_ExpaPageGetContent@4", "_ExpaContentGetNextImage@4",
    "_ExpaContentGetImage@4", "_ExpaImageStoreInMemoryA@12", "_ExpaImageGetImage@4",
    "_ExpaContentResetContent@8", "_ExpaContentSetBreakWords@8", "_ExpaContentGetNextText@4",
    "_ExpaTextGetStringLength@4", "_ExpaTextGetUnicodeString@4", "_ExpaTextGetPosition@4",
    "_ExpaTextGetFontSize@4", "_ExpaTextGetWidth@4", "_ExpaTextGetRotation@4",
    "_ExpaTextGetBoundingBox@4", "_ExpaTextGetTextMatrix@4", "_ExpaFontGetBaseName@4",
    "_ExpaGSGetFont@4", "_ExpaContentGetGraphicsState@4",
};

// The name without its decoration: "_PdfSecureClose@4" -> "PdfSecureClose".
inline std::string Undecorated(const std::string& decorated) {
  // Worked case: in '_PdfSecureOpenMemA@16' the '@' is at index 18, so substr(1, 17) keeps the 17
  // characters between the underscore and the '@'. The first character is dropped unchecked, so
  // names must begin with the underscore. An empty string makes substr throw std::out_of_range.
  const size_t at = decorated.find('@');
  // Without an '@' the length is npos and only the first character goes. For a name that starts
  // with '@', at - 1 wraps to the largest size_t, which substr also takes as "to the end".
  return decorated.substr(1, at == std::string::npos ? std::string::npos : at - 1);
}

}  // namespace kro_test

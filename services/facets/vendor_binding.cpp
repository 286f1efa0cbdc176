/*
 * Holds the name tables of the PDF vendor's libraries and a binding that resolves one table
 * against a library handle, giving one word per name. The constructor resolves every name at once
 * through BindEntryPoints and remembers whether all of them resolved. Each later Get searches the
 * same table by name and returns the word at that name's position. The binding keeps only a
 * pointer to the names, so the table must outlive it; the tables here are namespace-scope
 * constants.
 */
#include "services/facets/vendor_binding.h"

#include <cstring>

#include "services/facets/library_calls.h"

namespace App {

// The embedding table. PdfSecureOpenMemA stands at index 8 and index 9; because Find stops at the
// first match, Get("PdfSecureOpenMemA") always returns the word at index 8, and the word at index
// 9 is never reached by name.
const char* const kPdfSecureEmbedNames[85] = {
    "PdfRegisterSignatureHandler", "PdfSecureInitialize", "PdfSecureUnInitialize",
    "PdfSecureCreateObject", "PdfSecureDestroyObject", "PdfSecureGetErrorCode", "PdfSecureOpenA",
    "PdfSecureOpenW", "PdfSecureOpenMemA", "PdfSecureOpenMemA", "PdfSecureClose",
    "PdfSecureSaveAsA", "PdfSecureSaveAsW", "PdfSecureSaveInMemoryA", "PdfSecureSaveInMemoryW",
    "PdfSecureGetPdf", "PdfSecureGetSignatureCount", "PdfSecureGetSignature",
    "PdfSecureAddSignature", "PdfSecureAddSignatureField", "PdfSecureAddPreparedSignature",
    "PdfSecureSignPreparedSignature", "PdfSecureValidateSignature", "PdfSignatureCreateObject",
    "PdfSignatureDestroyObject", "PdfSignatureGetDocumentHasBeenModified",
    "PdfSignatureGetHasSignature", "PdfSignatureGetPageNo", "PdfSignatureSetPageNo",
    "PdfSignatureGetStrokeColor", "PdfSignatureSetStrokeColor", "PdfSignatureGetFillColor",
    "PdfSignatureSetFillColor", "PdfSignatureGetFontSize1", "PdfSignatureSetFontSize1",
    "PdfSignatureGetFontSize2", "PdfSignatureSetFontSize2", "PdfSignatureGetLineWidth",
    "PdfSignatureSetLineWidth", "PdfSignatureGetRect", "PdfSignatureSetRect",
    "PdfSignatureGetDateA", "PdfSignatureGetDateW", "PdfSignatureSetDateA",
    "PdfSignatureSetDateW", "PdfSignatureGetFieldNameA", "PdfSignatureGetFieldNameW",
    "PdfSignatureSetFieldNameA", "PdfSignatureSetFieldNameW", "PdfSignatureGetImageFileNameA",
    "PdfSignatureGetImageFileNameW", "PdfSignatureSetImageFileNameA",
    "PdfSignatureSetImageFileNameW", "PdfSignatureGetNameA", "PdfSignatureGetNameW",
    "PdfSignatureSetNameA", "PdfSignatureSetNameW", "PdfSignatureGetReasonA",
    "PdfSignatureGetReasonW", "PdfSignatureSetReasonA", "PdfSignatureSetReasonW",
    "PdfSignatureGetLocationA", "PdfSignatureGetLocationW", "PdfSignatureSetLocationA",
    "PdfSignatureSetLocationW", "PdfSignatureGetFontName1A", "PdfSignatureGetFontName1W",
    "PdfSignatureSetFontName1A", "PdfSignatureSetFontName1W", "PdfSignatureGetFontName2A",
    "PdfSignatureGetFontName2W", "PdfSignatureSetFontName2A", "PdfSignatureSetFontName2W",
    "PdfSignatureSetFont1Mem", "PdfSignatureSetFont2Mem", "PdfSignatureGetText1A",
    "PdfSignatureGetText1W", "PdfSignatureSetText1A", "PdfSignatureSetText1W",
    "PdfSignatureGetText2A", "PdfSignatureGetText2W", "PdfSignatureSetText2A",
    "PdfSignatureSetText2W", "PdfSignatureGetUserData", "PdfSignatureSetUserData",
};
// The extraction table adds five names to the embedding table: PdfSignatureDupObject,
// PdfSignatureFreeObject, PdfSecureGetRevisionCount, PdfSecureGetRevision and
// PdfSignatureGetRevision. A binding built on the embedding table returns NULL for these names,
// and ReadSignatures needs the last two. PdfSecureOpenMemA appears here at index 10 and index 11,
// so Get returns the word at index 10.
const char* const kPdfSecureExtractNames[90] = {
    "PdfRegisterSignatureHandler", "PdfSecureInitialize", "PdfSecureUnInitialize",
    "PdfSecureCreateObject", "PdfSecureDestroyObject", "PdfSignatureDupObject",
    "PdfSignatureFreeObject", "PdfSecureGetErrorCode", "PdfSecureOpenA", "PdfSecureOpenW",
    "PdfSecureOpenMemA", "PdfSecureOpenMemA", "PdfSecureClose", "PdfSecureSaveAsA",
    "PdfSecureSaveAsW", "PdfSecureSaveInMemoryA", "PdfSecureSaveInMemoryW", "PdfSecureGetPdf",
    "PdfSecureGetSignatureCount", "PdfSecureGetSignature", "PdfSecureAddSignature",
    "PdfSecureAddSignatureField", "PdfSecureAddPreparedSignature",
    "PdfSecureSignPreparedSignature", "PdfSecureValidateSignature", "PdfSecureGetRevisionCount",
    "PdfSecureGetRevision", "PdfSignatureCreateObject", "PdfSignatureDestroyObject",
    "PdfSignatureGetDocumentHasBeenModified", "PdfSignatureGetRevision",
    "PdfSignatureGetHasSignature", "PdfSignatureGetPageNo", "PdfSignatureSetPageNo",
    "PdfSignatureGetStrokeColor", "PdfSignatureSetStrokeColor", "PdfSignatureGetFillColor",
    "PdfSignatureSetFillColor", "PdfSignatureGetFontSize1", "PdfSignatureSetFontSize1",
    "PdfSignatureGetFontSize2", "PdfSignatureSetFontSize2", "PdfSignatureGetLineWidth",
    "PdfSignatureSetLineWidth", "PdfSignatureGetRect", "PdfSignatureSetRect",
    "PdfSignatureGetDateA", "PdfSignatureGetDateW", "PdfSignatureSetDateA",
    "PdfSignatureSetDateW", "PdfSignatureGetFieldNameA", "PdfSignatureGetFieldNameW",
    "PdfSignatureSetFieldNameA", "PdfSignatureSetFieldNameW", "PdfSignatureGetImageFileNameA",
    "PdfSignatureGetImageFileNameW", "PdfSignatureSetImageFileNameA",
    "PdfSignatureSetImageFileNameW", "PdfSignatureGetNameA", "PdfSignatureGetNameW",
    "PdfSignatureSetNameA", "PdfSignatureSetNameW", "PdfSignatureGetReasonA",
    "PdfSignatureGetReasonW", "PdfSignatureSetReasonA", "PdfSignatureSetReasonW",
    "PdfSignatureGetLocationA", "PdfSignatureGetLocationW", "PdfSignatureSetLocationA",
    "PdfSignatureSetLocationW", "PdfSignatureGetFontName1A", "PdfSignatureGetFontName1W",
    "PdfSignatureSetFontName1A", "PdfSignatureSetFontName1W", "PdfSignatureGetFontName2A",
    "PdfSignatureGetFontName2W", "PdfSignatureSetFontName2A", "PdfSignatureSetFontName2W",
    "PdfSignatureSetFont1Mem", "PdfSignatureSetFont2Mem", "PdfSignatureGetText1A",
    "PdfSignatureGetText1W", "PdfSignatureSetText1A", "PdfSignatureSetText1W",
    "PdfSignatureGetText2A", "PdfSignatureGetText2W", "PdfSignatureSetText2A",
    "PdfSignatureSetText2W", "PdfSignatureGetUserData", "PdfSignatureSetUserData",
};
// The validator table's names are all different, so Find reaches every word by its name.
const char* const kPdfValidatorNames[28] = {
    "PdfValidatorInitialize", "PdfValidatorUnInitialize", "PdfValidatorCreateObject",
    "PdfValidatorDestroyObject", "PdfValidatorErrorDupObject", "PdfValidatorErrorFreeObject",
    "PdfValidatorOpenA", "PdfValidatorOpenW", "PdfValidatorOpenMemA", "PdfValidatorOpenMemW",
    "PdfValidatorClose", "PdfValidatorValidate", "PdfValidatorGetFirstError",
    "PdfValidatorGetNextError", "PdfValidatorGetErrorCode", "PdfValidatorGetStopOnError",
    "PdfValidatorSetStopOnError", "PdfValidatorGetReportingLevel",
    "PdfValidatorSetReportingLevel", "PdfValidatorGetCategories", "PdfValidatorGetCategoryTextA",
    "PdfValidatorGetCategoryTextW", "PdfValidatorErrorGetErrorCode",
    "PdfValidatorErrorGetMessageA", "PdfValidatorErrorGetMessageW", "PdfValidatorErrorGetPageNo",
    "PdfValidatorErrorGetObjectNo", "PdfValidatorErrorGetCount",
};
// The parser table, bound in the order listed; as with each table, the count given to the binding
// must not exceed the array's length.
const char* const kPdfParserNames[54] = {
    "ExpaInitialize", "ExpaUnInitialize", "ExpaDocCreateObject", "ExpaDocDestroyObject",
    "ExpaDocClose", "ExpaDocGetLastError", "ExpaDocOpenA", "ExpaDocOpenW", "ExpaDocOpenMemA",
    "ExpaDocOpenMemW", "ExpaDocIsEncrypted", "ExpaDocIsLinearized", "ExpaDocGetMajorVersion",
    "ExpaDocGetMinorVersion", "ExpaDocGetPageCount", "ExpaDocGetTitleA", "ExpaDocGetTitleW",
    "ExpaDocGetAuthorA", "ExpaDocGetAuthorW", "ExpaDocGetCreatorA", "ExpaDocGetCreatorW",
    "ExpaDocGetProducerA", "ExpaDocGetProducerW", "ExpaDocGetSubjectA", "ExpaDocGetSubjectW",
    "ExpaDocGetKeywordsA", "ExpaDocGetKeywordsW", "ExpaDocGetModDate", "ExpaDocGetCreationDate",
    "ExpaDocGetFirstFontResource", "ExpaDocGetNextFontResource", "ExpaDocGetFirstImageResource",
    "ExpaDocGetNextImageResource", "ExpaDocSetPageNo", "ExpaDocGetPage", "ExpaPageGetContent",
    "ExpaContentGetNextImage", "ExpaContentGetImage", "ExpaImageStoreInMemoryA",
    "ExpaImageGetImage", "ExpaContentResetContent", "ExpaContentSetBreakWords",
    "ExpaContentGetNextText", "ExpaTextGetStringLength", "ExpaTextGetUnicodeString",
    "ExpaTextGetPosition", "ExpaTextGetFontSize", "ExpaTextGetWidth", "ExpaTextGetRotation",
    "ExpaTextGetBoundingBox", "ExpaTextGetTextMatrix", "ExpaFontGetBaseName", "ExpaGSGetFont",
    "ExpaContentGetGraphicsState",
};

// Each word starts as NULL, so a name that does not resolve stays NULL in words_. complete_ is
// true only when BindEntryPoints reports that every name resolved. The names array is read at each
// index below count, both here and in Find.
VendorBinding::VendorBinding(void* library, const char* const* names, int count)
    : names_(names), words_(static_cast<size_t>(count), nullptr) {
  complete_ = kroServices::BindEntryPoints(library, names, words_.data(), count);
}

// A linear search with strcmp, up to one comparison per bound name on each Get. A loop that calls
// Get on every pass, as ReadSignatures does, repeats the search each time.
void* VendorBinding::Find(const char* name) const {
  for (size_t i = 0; i < words_.size(); ++i) {
    // The first equal name wins, so a duplicate name always gives the earlier word.
    if (std::strcmp(names_[i], name) == 0) return words_[i];
  }
  // A name that is not in the table gives NULL, and Get turns it into a NULL function pointer,
  // which the caller must not call.
  return nullptr;
}

}  // namespace App

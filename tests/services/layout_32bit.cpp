// Compiled with -m32 only: the records that pass between the application
// services, the host and the PDF vendor's libraries keep their 32-bit byte
// offsets when pointers are four bytes wide (the headers assert the field
// offsets themselves).
#include <cstddef>

#include "kernel/contract/host_service_table.h"
#include "services/facets/pdf_vendor_types.h"

static_assert(sizeof(void*) == 4, "compile this file with -m32");
static_assert(sizeof(kroServices::HostServiceTable) == 88);
static_assert(sizeof(App::SignatureHandlerTable) == 16);
static_assert(offsetof(App::PdfSignatureInfo, text1) == 4);
static_assert(offsetof(App::PdfPosition, y) == 4);

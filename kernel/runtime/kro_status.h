// Status codes returned across every module boundary of the system.
#pragma once

#include <cstdint>

using kroStatus = uint32_t;

// kroStatus is unsigned and success is this nonzero value, so callers must compare with KRO_OK
// rather than test for zero; CloseInput returns it for every handle.
inline constexpr kroStatus KRO_OK = 0x21000001u;
inline constexpr kroStatus KRO_E_FAILED = 0xE100FFFFu;
inline constexpr kroStatus KRO_E_NO_CALLBACK = 0xE100FFFEu;
// OpenInput returns this for a null data pointer, a length of 0 or less, and input that fails to
// load or loads to nothing.
inline constexpr kroStatus KRO_E_INVALID_ARG = 0xE100FFFCu;
inline constexpr kroStatus KRO_E_TOO_LONG = 0xE100FFFBu;
// OpenInput returns this both when an allocation throws std::bad_alloc and when the registry
// refuses a new handle.
inline constexpr kroStatus KRO_E_NO_MEMORY = 0xE100FFFAu;
inline constexpr kroStatus KRO_E_NOT_INITIALISED = 0xE100FFF9u;
inline constexpr kroStatus KRO_E_CANCELLED = 0xE100FFF5u;
inline constexpr kroStatus KRO_E_BAD_FORMAT = 0xE100FFF3u;
inline constexpr kroStatus KRO_E_DECODE = 0xE100FFF2u;
inline constexpr kroStatus KRO_E_ACCESS_DENIED = 0xE100FFF1u;
inline constexpr kroStatus KRO_E_NOT_SUPPORTED = 0xE100FFF0u;
inline constexpr kroStatus KRO_E_AMBIGUOUS = 0xE100FF13u;
inline constexpr kroStatus KRO_E_DUPLICATE = 0xE100FF11u;
inline constexpr kroStatus KRO_E_CARD_RESET = 0xE100FF0Fu;
inline constexpr kroStatus KRO_E_PATH_NOT_FOUND = 0xE100FF09u;
inline constexpr kroStatus KRO_E_EXISTS = 0xE100FF08u;
inline constexpr kroStatus KRO_E_UNAVAILABLE = 0xE100FF05u;
inline constexpr kroStatus KRO_E_BAD_LENGTH = 0xE100FF04u;
inline constexpr kroStatus KRO_E_EMPTY = 0xE100FF03u;
inline constexpr kroStatus KRO_E_DECRYPT = 0xE100FF02u;
inline constexpr kroStatus KRO_E_NO_VALUE = 0xE100FF01u;
inline constexpr kroStatus KRO_E_BAD_REQUEST = 0xE100FF00u;
inline constexpr kroStatus KRO_E_JNI_CALL = 0xE100FF31u;
inline constexpr kroStatus KRO_E_JNI_ENV = 0xE100FF32u;
inline constexpr kroStatus KRO_E_JNI_BRIDGE = 0xE100FF33u;
inline constexpr kroStatus KRO_E_JNI_CLASS = 0xE100FF34u;
inline constexpr kroStatus KRO_E_JNI_METHOD = 0xE100FF35u;
inline constexpr kroStatus KRO_E_JNI_FIELD = 0xE100FF36u;
inline constexpr kroStatus KRO_E_FILE_UNUSABLE = 0xE120F000u;
inline constexpr kroStatus KRO_E_SHARING_VIOLATION = 0xE1401004u;
inline constexpr kroStatus KRO_E_READER_BUSY = 0xE404530Du;

// Marks a symbol for the dynamic symbol table; each module's version script
// still decides what is finally exported.
#define KRO_EXPORT extern "C" __attribute__((visibility("default")))

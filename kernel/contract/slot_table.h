// One description per decoder module of the slots of its FacetTable, and
// everything that is derived from it.
//
// A module lists its slots once, as an X-macro of rows
//
//   X(slot, Name, function, FunctionPointerType)
//
// for example
//
//   #define KRO_CERT_SLOTS(X)
//     X(3, Open, CertOpen, ::x509::CertOpenFn)
//     X(4, Decode, CertDecode, ::x509::CertHandleFn)
//     ...          (each line continued with a backslash)
//
// and expands it with the helpers below into:
//   - the slot enum:            enum CertSlot : size_t { KRO_CERT_SLOTS(KRO_SLOT_ENUMERATOR) };
//   - the C declarations:       KRO_CERT_SLOTS(KRO_SLOT_DECLARATION)   (file scope)
//     A definition of another type then fails to compile ("conflicting
//     declaration of C function").
//   - a description struct:     struct CertSlots { KRO_SLOT_DESCRIPTION(KRO_CERT_SLOTS, kX509Contract) };
//     with the rows {slot, name}, the type of each slot
//     (Krnl::SlotFn<CertSlots, slot>), a dispatcher from a run-time slot
//     number to its compile-time constant, and the table writer. A static
//     check refuses a description whose rows do not cover the contract's
//     table exactly once, in slot order (the host's slot left out).
//   - the type check of every slot: KRO_CERT_SLOTS(KRO_SLOT_TYPE_CHECK)
//     after the declarations.
//
// The host's typed access (SlotFn) and the tests' slot calls (Dispatch) come
// from the same struct.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kernel/contract/decoder_contract.h"

namespace Krnl {

// One row of a description: the slot and the name of its function.
struct SlotRow {
  size_t slot;
  const char* name;
};

// True when `rows` name every slot of the contract's table from
// kFirstModuleSlot on exactly once and in ascending order, the host's slot
// excepted.
template <size_t N>
constexpr bool SlotRowsCoverTable(const SlotRow (&rows)[N], const DecoderContract& contract) {
  size_t expected = kFirstModuleSlot;
  for (const SlotRow& row : rows) {
    if (expected == contract.hostSlot) ++expected;
    if (row.slot != expected) return false;
    ++expected;
  }
  if (expected == contract.hostSlot) ++expected;
  return expected == contract.slotCount;
}

template <size_t S>
using SlotConstant = std::integral_constant<size_t, S>;

// The function pointer type of slot S of a description.
template <class Slots, size_t S>
using SlotFn = decltype(Slots::TypeOf(SlotConstant<S>{}));

}  // namespace Krnl

#define KRO_SLOT_ENUMERATOR(slot, Name, fn, Type) kSlot##Name = slot,

#define KRO_SLOT_DECLARATION(slot, Name, fn, Type) \
  extern "C" std::remove_pointer_t<Type> fn;

#define KRO_SLOT_TYPE_CHECK(slot, Name, fn, Type)        \
  static_assert(std::is_same_v<decltype(&::fn), Type>,  \
                "slot " #slot ": " #fn " is not of its slot's type");

#define KRO_SLOT_ROW_(slot, Name, fn, Type) ::Krnl::SlotRow{slot, #fn},
#define KRO_SLOT_TYPE_OF_(slot, Name, fn, Type) static Type TypeOf(::Krnl::SlotConstant<slot>);
#define KRO_SLOT_CASE_(slot, Name, fn, Type) \
  case slot:                                 \
    visit(::Krnl::SlotConstant<slot>{});     \
    return true;
#define KRO_SLOT_SET_(slot, Name, fn, Type) table.Set(slot, static_cast<Type>(&::fn));

// The members of a module's description struct (see the top of this file).
//   kContract          the module's contract
//   kRows              {slot, function name} per row
//   TypeOf(constant)   declared only: its return type is the slot's type
//   Dispatch(slot, f)  calls f(SlotConstant<slot>) for a described slot;
//                      false (f not called) for any other number
//   Write(table)       writes every described slot through FacetTableWriter
#define KRO_SLOT_DESCRIPTION(LIST, CONTRACT)                                          \
  static constexpr const ::Krnl::DecoderContract& kContract = CONTRACT;               \
  static constexpr ::Krnl::SlotRow kRows[] = {LIST(KRO_SLOT_ROW_)};                   \
  static_assert(::Krnl::SlotRowsCoverTable(kRows, CONTRACT),                          \
                "the slot description does not cover the module's table once, in " \
                "slot order");                                                        \
  LIST(KRO_SLOT_TYPE_OF_)                                                             \
  template <typename Visit>                                                           \
  static bool Dispatch(size_t slot, Visit&& visit) {                                  \
    switch (slot) { LIST(KRO_SLOT_CASE_) default: return false; }                     \
  }                                                                                   \
  template <typename Writer>                                                          \
  static void Write(const Writer& table) {                                            \
    LIST(KRO_SLOT_SET_)                                                               \
  }

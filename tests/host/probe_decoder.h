// A small decoder module of the tests: the host contract with a few slots over
// the kernel's registry and result buffers.
#pragma once

#include <cstdint>

#include "kernel/contract/decoder_contract.h"

// Its table lies in a FacetBlock area that no decoder module of the system
// uses (words 40-47).
inline constexpr Krnl::DecoderContract kProbeDecoderContract{
    "DecProbe_", "kroTestDecoder", Krnl::kDecoderProvider, "Korvalis Probe Decoder", 40, 8,
    Krnl::DecoderInitForm::kTableThroughInitFacet, Krnl::kNoHostSlot};

// Slots 3-7.
inline constexpr size_t kProbeSlotFacetBlock = 3;
inline constexpr size_t kProbeSlotOpen = 4;
inline constexpr size_t kProbeSlotGetInput = 5;
inline constexpr size_t kProbeSlotGetRoot = 6;
inline constexpr size_t kProbeSlotClose = 7;

extern "C" {
// The FacetBlock as the module knows it.
typedef kroStatus (*ProbeFacetBlockFn)(Krnl::FacetBlock** out);
// OpenInput.
typedef kroStatus (*ProbeOpenFn)(const void* data, int32_t length, int32_t* handle);
// The handle's input bytes (ExportString).
typedef kroStatus (*ProbeGetInputFn)(int32_t handle, void** bytes, int32_t* length);
// Parses the handle and copies the root's encoding (ExportByteView).
typedef kroStatus (*ProbeGetRootFn)(int32_t handle, void** bytes, int32_t* length);
// CloseInput.
typedef kroStatus (*ProbeCloseFn)(int32_t handle);
}

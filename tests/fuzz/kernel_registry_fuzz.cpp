// Fuzz target of the handle registry: an input opened as a module opens it
// (loader), parsed under limits the first byte picks, every primitive content
// parsed again as an embedded structure (ParseAndAdd) and every node's view
// copied out (ExportByteView), then closed. Checks the registry's promises:
// handles are positive, a failed ParseAndAdd leaves handle 0 and no entry,
// and nothing is left registered.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/export/export_buffers.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/registry/kernel_input.h"

namespace {

constexpr int kMaxEmbedded = 32;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Walk(Krnl::HandleRegistry& registry, const asn1::AObj& node, const std::string& input,
          int* embedded) {
  void* copy = nullptr;
  int32_t length = 0;
  const Krnl::ByteView view = node.ContentView(input, 0);
  if (Krnl::ExportByteView(view, &copy, &length) == KRO_OK) {
    Check(copy != nullptr && static_cast<uint32_t>(length) == view.length);
    Check(std::memcmp(copy, view.bytes->data() + view.offset, view.length) == 0);
    std::free(copy);
  } else {
    Check(copy == nullptr && length == 0);
  }
  if (!node.IsConstructed()) {
    if (*embedded >= kMaxEmbedded) return;
    ++*embedded;
    int32_t handle = -7;
    const size_t before = registry.Count();
    auto bytes = Krnl::MakeRef<std::string>(node.ContentString(input, 0));
    const asn1::AObjRef* tree = registry.ParseAndAdd(bytes, &handle, nullptr, nullptr);
    Check(tree != nullptr);
    if (tree->IsSet()) {
      Check(handle > 0 && registry.Count() == before + 1);
      asn1::AObjRef kept = *tree;
      registry.Remove(static_cast<Krnl::HandleRegistry::Handle>(handle));
      Check(kept->Tag() != 0);
    } else {
      Check(handle == 0 && registry.Count() == before);
    }
    return;
  }
  for (uint32_t i = 0;; ++i) {
    const asn1::AObjRef* child = node.Child(i);
    if (child == nullptr) break;
    if (child->IsSet()) Walk(registry, **child, input, embedded);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  Krnl::HandleRegistry registry;
  int32_t handle = 0;
  if (Krnl::OpenInput(data, static_cast<int32_t>(size), &handle, registry) != KRO_OK) {
    Check(handle == -1 && registry.Count() == 0);
    return 0;
  }
  Check(handle > 0);
  const auto h = static_cast<Krnl::HandleRegistry::Handle>(handle);
  // Limits from the first byte: off for even values, else a depth of 0-7 and
  // a length of 16-496, so cut elements are explored too.
  const unsigned depth = (data[0] >> 1) & 7;
  const unsigned length = data[0] & 1 ? 16u * ((data[0] >> 4) + 1) * 2 : 0;
  if (registry.Parse(h, &depth, &length)) {
    const Krnl::RegistryEntry* entry = registry.FindEntry(h);
    int embedded = 0;
    if (entry->tree.IsSet()) Walk(registry, *entry->tree, *entry->input, &embedded);
  }
  Krnl::CloseInput(handle, registry);
  Check(registry.Count() == 0);
  return 0;
}

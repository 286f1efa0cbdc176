// The entry points of one of the PDF vendor's libraries, bound by name from
// the library handle the registry obtained. Shared by a facet and its clones.
#pragma once

#include <cstdint>
#include <vector>

namespace App {

// The names each facet binds, in binding order (Linux export names: the
// Windows names without the stdcall decoration). A name may stand twice when
// two words of the binding hold it.
extern const char* const kPdfSecureEmbedNames[85];
extern const char* const kPdfSecureExtractNames[90];
extern const char* const kPdfValidatorNames[28];
extern const char* const kPdfParserNames[54];

class VendorBinding {
 public:
  VendorBinding(void* library, const char* const* names, int count);

  // True when every name resolved.
  bool Complete() const { return complete_; }
  // The entry point of `name` (one of the bound names), or NULL.
  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(Find(name));
  }

 private:
  void* Find(const char* name) const;

  const char* const* names_;
  std::vector<void*> words_;
  bool complete_ = false;
};

}  // namespace App

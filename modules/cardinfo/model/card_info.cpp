/*
 * Follows a CardInfo to its card type and that type's identifier string, stopping with NULL at the
 * first missing object.
 */
#include "modules/cardinfo/model/card_info.h"

namespace nsiso {

const std::string* CardTypeIdentifier(const CkroCardInfoType* info) {
  if (info == nullptr) return nullptr;
  const CkroCardTypeType* type = info->cardType.Get();
  if (type == nullptr) return nullptr;
  const ecard::CkroStringType* identifier = type->objectIdentifier.Get();
  return identifier != nullptr ? &identifier->value : nullptr;
}

}  // namespace nsiso

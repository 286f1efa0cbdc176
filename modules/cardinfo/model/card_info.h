// The CardInfo object model, rooted at nsiso::CkroCardInfoType: the header
// the repository and the host's decoder share.
#pragma once

#include <string>

#include "modules/cardinfo/model/ecard_types.h"
#include "modules/cardinfo/model/iso_types.h"

namespace nsiso {

// The card-type identifier: the string of the second member of the card
// type. NULL when a holder or object on the way is missing; an empty string
// is returned as it is.
const std::string* CardTypeIdentifier(const CkroCardInfoType* info);

}  // namespace nsiso

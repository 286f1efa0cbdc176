#include "launcher/app/user_folder.h"

#include "platform/files/path_ops.h"
#include "platform/identity/user_identity.h"

kroStatus EnsureUserFolder(std::string* folder) {
  std::string name;
  std::string sid;
  std::string profile;
  GetUserIdentity(&name, &sid, &profile);
  if (profile.empty()) return KRO_E_NO_VALUE;
  *folder = profile + "/" + KRO_USER_FOLDER_NAME;
  // Made first and taken as existing when it is there: a check before the
  // creation would lose to another start making it in between.
  const kroStatus created = CreateDirectoryUtf8(folder->c_str(), false);
  if (created != KRO_E_EXISTS) return created;
  int32_t type = 0;
  if (!PathExists(folder->c_str(), &type)) return created;
  if (type != KRO_PATH_DIRECTORY) return KRO_E_DECODE;
  return RestrictToOwner(folder->c_str());
}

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
  int32_t type = 0;
  if (!PathExists(folder->c_str(), &type)) return CreateDirectoryUtf8(folder->c_str(), false);
  if (type != KRO_PATH_DIRECTORY) return KRO_E_DECODE;
  return RestrictToOwner(folder->c_str());
}

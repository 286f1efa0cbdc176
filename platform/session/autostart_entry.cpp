/*
 * Names, checks, writes and removes the desktop autostart entry file. Every public function starts
 * from AutostartFolder, which tries XDG_CONFIG_HOME, then HOME, then the password-database home
 * folder. Reading goes through FindDesktopEntryValue and SplitExecValue. Writing quotes the
 * launcher with QuoteExecValue, creates folders with MakeFolders, and replaces the file through a
 * temporary file and rename. Failed system calls are recorded with RecordErrno.
 */
#include "platform/session/autostart_entry.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/file_handle.h"
#include "platform/files/path_text.h"
#include "platform/files/thread_error_code.h"
#include "platform/identity/user_identity.h"
#include "platform/session/desktop_entry.h"

namespace {

constexpr char kEntryName[] = "Korvalis.desktop";
// An entry is a few lines; anything far larger is not ours.
constexpr size_t kMaxEntrySize = 64 * 1024;

bool IsAbsoluteSet(const char* value) { return value != nullptr && value[0] == '/'; }

bool ConfigHome(std::string* folder) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (IsAbsoluteSet(configHome)) {
    *folder = configHome;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (IsAbsoluteSet(home)) {
    *folder = std::string(home) + "/.config";
    return true;
  }
  std::string name;
  std::string sid;
  std::string profile;
  // Only the profile folder is used; the name and SID text are discarded.
  GetUserIdentity(&name, &sid, &profile);
  if (profile.empty()) return false;
  *folder = profile + "/.config";
  return true;
}

bool AutostartFolder(std::string* folder) {
  if (!ConfigHome(folder)) return false;
  *folder += "/autostart";
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder of `path` with mode 0700.
bool MakeFolders(const std::string& path) {
  // Starting the search at 1 skips the leading "/". For "/a/b" the prefixes are "/a", then the
  // whole path (npos), and the loop ends. EEXIST is accepted when a folder appears between the
  // stat and the mkdir.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && !IsDirectory(prefix) && ::mkdir(prefix.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      RecordErrno(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  // This final check fails when the path exists as something other than a directory.
  return IsDirectory(path);
}

std::string EntryText(const std::string& execValue) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Korvalis\n"
         "Exec=" + execValue + "\n"
         "Terminal=false\n";
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // After a short write, the loop goes on from the first byte not yet written.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RecordErrno(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Temporary file beside the entry, then rename: readers see the old entry or
// the new one, never a part.
bool WriteAtomically(const std::string& folder, const std::string& text) {
  std::string temporary = folder + "/." + kEntryName + ".XXXXXX";
  // mkostemp replaces the six X's in place and creates the file with mode 0600; fchmod then makes
  // it 0644.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    RecordErrno(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  if (!ok) RecordErrno(errno);
  // A close error is recorded only when all earlier steps succeeded, so the first error stays the
  // recorded one.
  if (::close(fd) != 0 && ok) {
    RecordErrno(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), (folder + "/" + kEntryName).c_str()) != 0) {
    RecordErrno(errno);
    ok = false;
  }
  // On any failure the temporary file is removed; after a successful rename it no longer exists
  // under that name.
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::string normalA;
  std::string normalB;
  // Two paths that both normalize to an empty text never count as the same.
  return NormalizePath(a.c_str(), &normalA) == KRO_OK &&
         NormalizePath(b.c_str(), &normalB) == KRO_OK && !normalA.empty() && normalA == normalB;
}

}  // namespace

kroStatus GetAutostartEntryPath(std::string* path) {
  if (path == nullptr) return KRO_E_INVALID_ARG;
  path->clear();
  try {
    std::string folder;
    if (!AutostartFolder(&folder)) return KRO_E_FAILED;
    *path = folder + "/" + kEntryName;
    return KRO_OK;
  } catch (const std::exception&) {
    return KRO_E_FAILED;
  }
}

bool IsAutostartEntryEnabled(const char* launcherPath) {
  if (launcherPath == nullptr || launcherPath[0] == '\0') return false;
  try {
    std::string path;
    if (GetAutostartEntryPath(&path) != KRO_OK) return false;
    uint32_t size = 0;
    // The size is checked before reading, so no more than 64 KiB is read.
    if (GetFileSizeUtf8(path.c_str(), &size) != KRO_OK || size > kMaxEntrySize) return false;
    std::vector<char> bytes;
    if (ReadWholeFileUtf8(path.c_str(), &bytes) != KRO_OK) return false;
    const std::string text(bytes.begin(), bytes.end());
    std::string hidden;
    if (FindDesktopEntryValue(text, "Hidden", &hidden) && hidden == "true") return false;
    std::string exec;
    if (!FindDesktopEntryValue(text, "Exec", &exec)) return false;
    std::vector<std::string> arguments;
    // An Exec with arguments after the launcher path does not count as enabled.
    if (!SplitExecValue(exec, &arguments) || arguments.size() != 1) return false;
    return SamePath(arguments[0], launcherPath);
  } catch (const std::exception&) {
    return false;
  }
}

bool CanSetAutostartEntry() {
  try {
    std::string folder;
    if (!AutostartFolder(&folder)) return false;
    for (;;) {
      struct stat info;
      if (::stat(folder.c_str(), &info) == 0) {
        // The first folder that exists must be a directory with write and search permission.
        return S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
      }
      // Any error other than ENOENT, such as ENOTDIR or EACCES, gives false.
      if (errno != ENOENT) return false;
      const size_t slash = folder.find_last_of('/');
      if (slash == std::string::npos) return false;
      // The walk goes up one folder at a time and keeps "/" as the last candidate. For example, a
      // missing "/h/.config/autostart" leads to "/h/.config", then "/h".
      folder.resize(slash == 0 ? 1 : slash);
    }
  } catch (const std::exception&) {
    return false;
  }
}

kroStatus SetAutostartEntry(bool on, const char* launcherPath) {
  try {
    std::string folder;
    if (!AutostartFolder(&folder)) return KRO_E_FAILED;
    const std::string entry = folder + "/" + kEntryName;
    if (!on) {
      if (::unlink(entry.c_str()) == 0 || errno == ENOENT) return KRO_OK;
      RecordErrno(errno);
      return KRO_E_INVALID_ARG;
    }
    std::string exec;
    // The launcher path is checked before any folder is made, so an unusable path creates nothing.
    if (launcherPath == nullptr || !QuoteExecValue(launcherPath, &exec)) return KRO_E_FAILED;
    if (!MakeFolders(folder)) return KRO_E_DECODE;
    return WriteAtomically(folder, EntryText(exec)) ? KRO_OK : KRO_E_INVALID_ARG;
  } catch (const std::exception&) {
    return KRO_E_FAILED;
  }
}

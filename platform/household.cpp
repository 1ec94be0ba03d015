#include "platform/household.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pc {
namespace {

constexpr const char* Household_Subfolder = "firstaid";

Io_Result Failure(int code, int system_error) {
  return {code, std::strerror(system_error)};
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string Current_Folder() {
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return ".";
  return here;
}

std::string Home_Folder() {
  std::string home = Variable("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

bool Start_Folder_Holds_Household() {
  for (const std::string_view name : Household_Files) {
    if (!Find_Ignoring_Case("", name).empty()) return true;
  }
  return false;
}

// The user data folder of the XDG rules; a relative XDG_DATA_HOME is not
// valid there and is passed over.
std::string User_Data_Folder() {
  const std::string data_home = Variable("XDG_DATA_HOME");
  if (!data_home.empty() && data_home.front() == '/') {
    return data_home + "/" + Household_Subfolder;
  }
  const std::string home = Home_Folder();
  if (home.empty()) return {};
  return home + "/.local/share/" + Household_Subfolder;
}

// Makes one folder and the missing ones above it; those it makes are for
// the owner only.
Io_Result Make_Folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return Failure(Err_Path_Not_Found, ENOTDIR);
  }
  if (errno != ENOENT) return Failure(Dos_Error(errno, true), errno);
  const std::size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const Io_Result above = Make_Folders(folder.substr(0, slash));
    if (!above.Ok()) return above;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Failure(Dos_Error(errno, true), errno);
  }
  return {};
}

bool Write_All(int fd, std::string_view bytes, Io_Result& result) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    result = n == 0 ? Io_Result{Err_Disk_Write, "nothing could be written"}
                    : Failure(Dos_Error(errno, true) == Err_Access_Denied ? Err_Access_Denied
                                                                          : Err_Disk_Write,
                              errno);
    return false;
  }
  return true;
}

void Sync_Folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string Folder_Of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// The decision of this run and the variables it was made from.
struct Household_Decision {
  bool made = false;
  std::string variables;
  std::string folder;
  const char* rule = "";
};
Household_Decision decision;

void Decide_Household_Folder(Household_Decision& made) {
  std::string named = Variable(Household_Variable);
  if (!named.empty()) {
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    made.folder = named;
    made.rule = Household_Variable;
  } else if (Start_Folder_Holds_Household()) {
    made.folder = Current_Folder();
    made.rule = "start folder";
  } else {
    const std::string user = User_Data_Folder();
    made.folder = user.empty() ? Current_Folder() : user;
    made.rule = "user data folder";
  }
}

std::string Deciding_Variables() {
  std::string text;
  for (const char* name : {Household_Variable, "XDG_DATA_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    text += value == nullptr ? std::string_view("\1") : std::string_view(value);
    text += '\0';
  }
  return text;
}

}  // namespace

std::string Household_Folder() {
  std::string variables = Deciding_Variables();
  if (!decision.made || decision.variables != variables) {
    Decide_Household_Folder(decision);
    decision.variables = std::move(variables);
    decision.made = true;
  }
  return decision.folder;
}

std::string Household_Rule() {
  Household_Folder();
  return decision.rule;
}

void Forget_Household_Folder() {
  decision = {};
}

Io_Result Make_Household_Folder() {
  return Make_Folders(Household_Folder());
}

Io_Result Check_Household_Save(std::string_view name) {
  Io_Result made = Make_Household_Folder();
  if (!made.Ok()) return made;
  const std::string path = Household_Path(name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      return {Err_Access_Denied, std::string(name) + " is a symbolic link; it is left alone"};
    }
    if (!S_ISREG(info.st_mode)) {
      return {Err_Access_Denied, std::string(name) + " is not a regular file; it is left alone"};
    }
    if ((info.st_mode & S_IWUSR) == 0) {
      return {Err_Access_Denied, std::string(name) + " is read-only"};
    }
  } else if (errno != ENOENT) {
    return Failure(Dos_Error(errno, false), errno);
  }
  // A new file beside it, made and removed again: the only sure test that
  // a save can be made (permissions, a read-only disk, no room for names).
  std::string probe = Folder_Of(path) + "/.firstaid-XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return Failure(Dos_Error(errno, true), errno);
  ::close(fd);
  ::unlink(probe.c_str());
  Forget_Folder_Listings();
  return {};
}

namespace {

// The path of the running executable with every link resolved: the name
// it was started by, as the system recorded it, made real; else the
// system's own record of the file (the first look into /proc costs a
// process far more than following a few names).
std::string Executable_Path() {
  const auto* started_as = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started_as != nullptr) {
    if (char* real = ::realpath(started_as, nullptr); real != nullptr) {
      std::string path(real);
      std::free(real);
      return path;
    }
  }
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  return std::string(exe, static_cast<std::size_t>(n));
}

// The folder of the running executable, found once: it is the same for the
// whole run, even when the file is replaced meanwhile.
std::string Read_Program_Folder() {
  const std::string path = Executable_Path();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string Program_Folder() {
  static const std::string folder = Read_Program_Folder();
  return folder;
}

std::string Shipped_Folder() {
  const std::string named = Variable(Data_Variable);
  if (!named.empty()) return named;
  return Data_Folder();
}

int Open_Regular(const std::string& path, bool read_write, bool no_links, Io_Result& result) {
  result = {};
  int flags = (read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (no_links) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP && no_links) {
      result = {Err_Access_Denied, "a symbolic link, left alone"};
    } else {
      result = Failure(Dos_Error(error, false), error);
    }
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result = Failure(Err_Disk_Read, errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    result = S_ISDIR(info.st_mode) ? Failure(Err_Access_Denied, EISDIR)
                                   : Io_Result{Err_Access_Denied, "not a regular file"};
    ::close(fd);
    return -1;
  }
  // Reading a regular file never waits on the flag; a descriptor that may
  // write is made blocking again all the same.
  if (read_write) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return fd;
}

Io_Result Read_Snapshot(const std::string& path, File_Snapshot& snapshot, std::size_t limit) {
  snapshot = {};
  Io_Result result;
  const int fd = Open_Regular(path, false, true, result);
  if (fd < 0) {
    if (result.code == Err_File_Not_Found) return {};
    return result;
  }
  snapshot.exists = true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = Failure(Err_Disk_Read, errno);
      break;
    }
    if (n == 0) break;
    if (snapshot.bytes.size() + static_cast<std::size_t>(n) > limit) {
      result = {Err_Disk_Read, "the file is too large"};
      break;
    }
    snapshot.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

Io_Result Replace_File(const std::string& path, std::string_view bytes) {
  const std::string folder = Folder_Of(path);
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    return {Err_Access_Denied, S_ISLNK(old.st_mode) ? "a symbolic link, left alone"
                                                    : "not a regular file, left alone"};
  }
  // mkostemp makes the file with O_CREAT | O_EXCL, so it never opens
  // anything that is already there, a planted link included.
  std::string fresh = path + ".XXXXXX";
  const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
  if (fd < 0) return Failure(Dos_Error(errno, true), errno);
  Io_Result result;
  bool ok = Write_All(fd, bytes, result);
  if (ok && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
    result = Failure(Dos_Error(errno, true), errno);
    ok = false;
  }
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    result = Failure(Err_Disk_Write, errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok && errno != EINTR) {
    result = Failure(Err_Disk_Write, errno);
    ok = false;
  }
  if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) {
    result = Failure(Dos_Error(errno, true), errno);
    ok = false;
  }
  Forget_Folder_Listings();
  if (!ok) {
    ::unlink(fresh.c_str());
    return result;
  }
  Sync_Folder(folder);
  return {};
}

Folder_Lock::Folder_Lock(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    result_ = Failure(Dos_Error(errno, true), errno);
    return;
  }
  for (int tries = 0;; ++tries) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      result_ = Failure(Err_Disk_Write, errno);
      break;
    }
    if (tries >= 200) {
      result_ = {Err_Access_Denied, "another program is saving in the folder"};
      break;
    }
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd_);
  fd_ = -1;
}

Folder_Lock::~Folder_Lock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pc

#include "platform/dos_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/host.hpp"
#include "platform/household.hpp"

namespace pc {
namespace {

std::string last_report;

bool Same_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if (x >= 128 || y >= 128) return false;
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The names in a folder, read once and kept while the folder stays as it
// was (the same folder, not modified since) and this program has created,
// renamed or removed nothing: the lookups of a start-up then cost one stat
// each instead of a directory scan. File times advance in coarse steps, so a
// folder changed in the last two seconds could change again unseen: its
// names are not kept.
struct Listing {
  std::string folder;
  struct stat identity {};
  std::vector<std::string> names;  // sorted
};
std::vector<Listing> listings;
constexpr std::size_t Most_Listings = 4;
constexpr long Settled_Seconds = 2;

bool Same_Folder(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The kept names of folder, or null when there are none or they are stale.
const Listing* Kept_Listing(const std::string& folder) {
  for (auto it = listings.begin(); it != listings.end(); ++it) {
    if (it->folder != folder) continue;
    struct stat now {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &now) == 0 &&
        Same_Folder(now, it->identity)) {
      return &*it;
    }
    listings.erase(it);
    return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string Find_Ignoring_Case(const std::string& folder, std::string_view name) {
  const std::string exact = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
  const Listing* kept = Kept_Listing(folder);
  if (kept == nullptr) {
    if (Exists(exact)) return exact;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    // The folder's state before its entries are read: a change made while
    // they are read shows as a change at the next lookup.
    Listing listing;
    listing.folder = folder;
    timespec now{};
    const bool known = ::fstat(::dirfd(dir), &listing.identity) == 0 &&
                       ::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
                       now.tv_sec - listing.identity.st_mtim.tv_sec >= Settled_Seconds;
    while (const dirent* entry = ::readdir(dir)) listing.names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(listing.names.begin(), listing.names.end());
    if (known) {
      if (listings.size() >= Most_Listings) listings.erase(listings.begin());
      listings.push_back(std::move(listing));
      kept = &listings.back();
    } else {
      for (const std::string& entry : listing.names) {
        if (Same_Ignoring_Case(entry, name)) return folder.empty() ? entry : folder + "/" + entry;
      }
      return {};
    }
  }
  if (std::binary_search(kept->names.begin(), kept->names.end(), name)) return exact;
  for (const std::string& entry : kept->names) {
    if (Same_Ignoring_Case(entry, name)) return folder.empty() ? entry : folder + "/" + entry;
  }
  return {};
}

namespace {

bool Plain_Name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

Io_Result Failure(int code, int system_error) {
  return {code, std::strerror(system_error)};
}

// Undoes a record write that stopped after done bytes: the first restore
// bytes go back to what they were, and the file is cut back to its old size
// when the write had made it longer. Bytes that were already there keep
// their disk blocks, so putting them back needs no new room.
void Put_Back(int fd, off_t offset, const std::vector<char>& old, std::size_t restore,
              std::size_t done, off_t old_size) {
  std::size_t back = 0;
  while (back < restore) {
    const ssize_t n =
        ::pwrite(fd, old.data() + back, restore - back, offset + static_cast<off_t>(back));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    back += static_cast<std::size_t>(n);
  }
  if (offset + static_cast<off_t>(done) > old_size) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, old_size);
  }
}

}  // namespace

int Dos_Error(int system_error, bool writing) {
  switch (system_error) {
    case ENOENT: return Err_File_Not_Found;
    case ENOTDIR:
    case ENAMETOOLONG: return Err_Path_Not_Found;
    case EMFILE:
    case ENFILE: return Err_Too_Many_Files;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ELOOP: return Err_Access_Denied;
    case EBADF: return Err_File_Not_Open;
    default: return writing ? Err_Disk_Write : Err_Disk_Read;
  }
}

std::string Household_Path(std::string_view name) {
  if (!Plain_Name(name)) return std::string(name);
  const std::string folder = Household_Folder();
  std::string found = Find_Ignoring_Case(folder, name);
  return found.empty() ? folder + "/" + std::string(name) : found;
}

std::string Data_Folder() {
  const std::string programs = Program_Folder();
  if (programs.empty()) return {};
  return (programs == "/" ? std::string() : programs) + "/../share/firstaid";
}

std::string Shipped_Path(std::string_view name) {
  if (!Plain_Name(name)) return std::string(name);
  const std::string folder = Shipped_Folder();
  if (folder.empty()) return std::string(name);
  const std::string found = Find_Ignoring_Case(folder, name);
  return found.empty() ? folder + "/" + std::string(name) : found;
}

bool File_Exists(std::string_view name) {
  if (!Plain_Name(name)) return false;
  return !Find_Ignoring_Case(Household_Folder(), name).empty();
}

void Forget_Folder_Listings() {
  listings.clear();
}

// --- Record files ----------------------------------------------------------

Record_File::Record_File(std::string path, std::size_t record_size, bool household)
    : path_(std::move(path)), record_size_(record_size), household_(household) {}

Record_File::~Record_File() {
  if (fd_ >= 0) ::close(fd_);
}

Io_Result Record_File::Reset(bool read_only) {
  if (fd_ >= 0) Close();
  struct stat info {};
  // A file without write permission is read-only, as the DOS attribute,
  // even for a user whom the system would let write it.
  const int found = household_ ? ::lstat(path_.c_str(), &info) : ::stat(path_.c_str(), &info);
  if (!read_only && found == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
    return Failure(Err_Access_Denied, EACCES);
  }
  Io_Result result;
  const int fd = Open_Regular(path_, !read_only, household_, result);
  if (fd < 0) return result;
  fd_ = fd;
  written_ = false;
  return {};
}

Io_Result Record_File::Rewrite() {
  if (fd_ >= 0) Close();
  Forget_Folder_Listings();
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failure(Dos_Error(errno, true), errno);
  fd_ = fd;
  written_ = true;
  return {};
}

Io_Result Record_File::Read(long record, void* buffer) {
  if (fd_ < 0) return {Err_File_Not_Open, "file not open"};
  if (record < 0) return {Err_Disk_Read, "record number out of range"};
  const auto offset = static_cast<off_t>(record) * static_cast<off_t>(record_size_);
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < record_size_) {
    const ssize_t n =
        ::pread(fd_, out + done, record_size_ - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(
          Dos_Error(errno, false) == Err_Access_Denied ? Err_Access_Denied : Err_Disk_Read, errno);
    }
    if (n == 0) return {Err_Disk_Read, "read past the end of the file"};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Io_Result Record_File::Write(long record, const void* buffer) {
  if (fd_ < 0) return {Err_File_Not_Open, "file not open"};
  if (record < 0) return {Err_Disk_Write, "record number out of range"};
  const auto offset = static_cast<off_t>(record) * static_cast<off_t>(record_size_);
  const auto* in = static_cast<const char*>(buffer);

  // What the record's place holds now, so that a write that stops part-way
  // (a full disk) can put it back instead of leaving half a record.
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Failure(Err_Disk_Write, errno);
  std::vector<char> old(record_size_);
  std::size_t old_bytes = 0;
  if (offset < info.st_size) {
    const auto inside = static_cast<std::size_t>(info.st_size - offset);
    const std::size_t want = std::min(record_size_, inside);
    while (old_bytes < want) {
      const ssize_t n = ::pread(fd_, old.data() + old_bytes, want - old_bytes,
                                offset + static_cast<off_t>(old_bytes));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(Err_Disk_Read, errno);
      if (n == 0) break;
      old_bytes += static_cast<std::size_t>(n);
    }
  }

  std::size_t done = 0;
  while (done < record_size_) {
    const ssize_t n =
        ::pwrite(fd_, in + done, record_size_ - done, offset + static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const Io_Result failure =
        n == 0 ? Io_Result{Err_Disk_Write, "nothing could be written"}
               : Failure(Dos_Error(errno, true) == Err_Access_Denied ? Err_Access_Denied
                                                                     : Err_Disk_Write,
                         errno);
    Put_Back(fd_, offset, old, std::min(done, old_bytes), done, info.st_size);
    return failure;
  }
  written_ = true;
  if (::fsync(fd_) != 0 && errno != EINVAL) return Failure(Err_Disk_Write, errno);
  return {};
}

Io_Result Record_File::Record_Count(long& records) {
  if (fd_ < 0) return {Err_File_Not_Open, "file not open"};
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Failure(Err_Disk_Read, errno);
  records = static_cast<long>(info.st_size / static_cast<off_t>(record_size_));
  return {};
}

Io_Result Record_File::Close() {
  if (fd_ < 0) return {Err_File_Not_Open, "file not open"};
  Io_Result result;
  if (written_ && ::fsync(fd_) != 0 && errno != EINVAL) result = Failure(Err_Disk_Write, errno);
  if (::close(fd_) != 0 && result.Ok() && errno != EINTR) {
    result = Failure(written_ ? Err_Disk_Write : Err_Disk_Read, errno);
  }
  fd_ = -1;
  written_ = false;
  return result;
}

// --- Text files ------------------------------------------------------------

Text_Reader::~Text_Reader() {
  Close();
}

Io_Result Text_Reader::Open(const std::string& path, bool household) {
  Close();
  Io_Result result;
  const int fd = Open_Regular(path, false, household, result);
  if (fd < 0) return result;
  fd_ = fd;
  length_ = 0;
  position_ = 0;
  error_ = 0;
  return {};
}

bool Text_Reader::Fill() {
  if (fd_ < 0 || error_ != 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return false;
    }
    length_ = static_cast<std::size_t>(n);
    position_ = 0;
    return n > 0;
  }
}

int Text_Reader::Peek() {
  if (position_ >= length_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[position_]);
}

// After a read error the file is not at its end: the next Read_Line
// reports the error.
bool Text_Reader::At_End() {
  return Peek() < 0 && error_ == 0;
}

Io_Result Text_Reader::Read_Line(std::string& line, std::size_t keep) {
  line.clear();
  if (fd_ < 0) return {Err_File_Not_Open, "file not open"};
  const auto take = [&](const char* text, std::size_t n) {
    if (line.size() < keep) line.append(text, std::min(n, keep - line.size()));
  };
  // A CR that ends what has been read so far: the end of the line when a
  // LF follows, else a character of it.
  bool held_cr = false;
  for (;;) {
    if (position_ >= length_ && !Fill()) break;
    const char* start = buffer_ + position_;
    const std::size_t available = length_ - position_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - start) : available;
    position_ += lf != nullptr ? n + 1 : n;
    if (held_cr) {
      held_cr = false;
      if (lf != nullptr && n == 0) return {};
      take("\r", 1);
    }
    if (n > 0 && start[n - 1] == '\r') {
      --n;
      if (lf == nullptr) held_cr = true;
    }
    take(start, n);
    if (lf != nullptr) return {};
  }
  if (held_cr) take("\r", 1);
  if (error_ != 0) return Failure(Err_Disk_Read, error_);
  return {};
}

void Text_Reader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// --- The error report ------------------------------------------------------

std::string Error_Location(const std::source_location& where) {
  // The file name picks the segment, the line the offset: stable across
  // builds and distinct for every call site of a file.
  unsigned hash = 0x811C;
  for (const char* p = where.file_name(); *p != '\0'; ++p) {
    hash = (hash * 31u + static_cast<unsigned char>(*p)) & 0xFFFFu;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", hash & 0xFFFFu,
                static_cast<unsigned>(where.line()) & 0xFFFFu);
  return text;
}

void Run_Error(int code, std::string_view file, std::string_view reason,
               std::source_location where) {
  last_report = "Runtime error " + std::to_string(code) + " at " + Error_Location(where) + ".\n";
  last_report += std::string(file) + ": " + std::string(reason) + "\n";
  if (Host_Installed()) Current_Host().Hand_Back();
  std::fputs(last_report.c_str(), stderr);
  std::fflush(stderr);
  if (Host_Installed()) Current_Host().Exit(code);
  std::_Exit(code);
}

void Check(const Io_Result& result, std::string_view file, std::source_location where) {
  if (!result.Ok()) Run_Error(result.code, file, result.reason, where);
}

const std::string& Last_Run_Error() {
  return last_report;
}

}  // namespace pc

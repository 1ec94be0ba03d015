// Where the suite's files live, and how they are opened and saved.
//
// The household's own files (the phone numbers, the colour scheme and the
// special instructions) are kept in one household folder:
//   1. the folder named by FIRSTAID_HOME, when it is set and not empty;
//   2. otherwise the folder the program was started in, when it holds any
//      of the household files (names matched ignoring letter case), so that
//      a set-up made before keeps working;
//   3. otherwise $XDG_DATA_HOME/firstaid, by default ~/.local/share/firstaid,
//      made (owner only) when something is first saved there.
// The shipped data (topic titles and procedure steps) is read from the
// folder named by FIRSTAID_DATA, or else from the data folder beside the
// programs (../share/firstaid from the executable). Programs are started
// only from the suite's own folders, never from the start folder or PATH.
//
// Household files are never followed through a symbolic link, and only
// regular files are read: anything else is refused and left as it is.
// Every save writes the whole file under a new, unguessable name in the same
// folder, flushes it, and renames it into place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.hpp"

namespace pc {

inline constexpr const char* Household_Variable = "FIRSTAID_HOME";
inline constexpr const char* Data_Variable = "FIRSTAID_DATA";

// The names of the household's files, as the programs spell them.
inline constexpr std::string_view Household_Files[] = {"Contacts.Dat", "Vyx.Cfg", "Notices.Txt"};

// The household folder by the rule above, as an absolute path when it can
// be told (it may not exist yet). It is decided at the first lookup and kept
// for the run while the three variables stay as they were.
std::string Household_Folder();
// Decides the household folder again at the next lookup (for a caller that
// changes the current folder).
void Forget_Household_Folder();
// The rule that chose it, for messages: "FIRSTAID_HOME", "start folder" or
// "user data folder".
std::string Household_Rule();
// Makes the household folder when it is missing (the folders it makes are
// for their owner only).
Io_Result Make_Household_Folder();
// Whether a save of the named household file could be made now: the folder
// exists or can be made, a new file can be made in it, and the file, when
// it exists, is a regular file (not a link) that may be written. The reason
// names what stands in the way.
Io_Result Check_Household_Save(std::string_view name);

// The folder programs are started from and shipped data is found in.
std::string Program_Folder();
// FIRSTAID_DATA when set, else the data folder beside the executable.
std::string Shipped_Folder();

// Opens a file for reading without waiting: a FIFO, a terminal or a device
// is refused (error 5, "not a regular file") instead of blocking the
// program. With no_links a symbolic link is refused too. A descriptor for
// writing is blocking again on return; -1 on failure.
int Open_Regular(const std::string& path, bool read_write, bool no_links, Io_Result& result);

// A file's whole content as read, or that it did not exist.
struct File_Snapshot {
  bool exists = false;
  std::string bytes;
  bool operator==(const File_Snapshot&) const = default;
};
// Reads the whole household file (up to limit bytes); a missing file is a
// snapshot that does not exist, any other failure is the result.
Io_Result Read_Snapshot(const std::string& path, File_Snapshot& snapshot,
                        std::size_t limit = 1 << 20);

// Writes bytes as the whole new content of path: a new file of an
// unguessable name beside it (created exclusively, never through a link),
// flushed, renamed over path, and the folder flushed. A new file is for its
// owner only; a replaced one keeps its permissions. On failure path is left
// as it was and the new file is removed.
Io_Result Replace_File(const std::string& path, std::string_view bytes);

// An exclusive lock on a folder, held while a save checks and replaces a
// file; released when the object goes. Waits up to about two seconds for
// another program's save to end.
class Folder_Lock {
 public:
  explicit Folder_Lock(const std::string& folder);
  ~Folder_Lock();
  Folder_Lock(const Folder_Lock&) = delete;
  Folder_Lock& operator=(const Folder_Lock&) = delete;
  const Io_Result& Result() const { return result_; }

 private:
  int fd_ = -1;
  Io_Result result_;
};

// The folder part of a path ("." when it has none).
std::string Folder_Of(const std::string& path);

}  // namespace pc

// The DOS file services: record files of a fixed record size addressed from
// record 0, text files read line by line, the directory search, and the run
// time's error report.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace pc {

// Error numbers of the run time's input/output check.
inline constexpr int Err_File_Not_Found = 2;
inline constexpr int Err_Path_Not_Found = 3;
inline constexpr int Err_Too_Many_Files = 4;
inline constexpr int Err_Access_Denied = 5;
inline constexpr int Err_Disk_Read = 100;
inline constexpr int Err_Disk_Write = 101;
inline constexpr int Err_File_Not_Open = 103;
inline constexpr int Err_Device_Write_Fault = 160;
inline constexpr int Err_Hardware_Failure = 162;

struct Io_Result {
  int code = 0;        // 0 when the operation succeeded
  std::string reason;  // the system's words for a failure
  bool Ok() const { return code == 0; }
};

// Maps a system error number to the run time's error number.
int Dos_Error(int system_error, bool writing);

// The entry of folder ("" for the current one) whose name matches name
// ignoring letter case (the exact name first, else the first in sorted
// order), with the folder in front; empty when there is none.
std::string Find_Ignoring_Case(const std::string& folder, std::string_view name);
// The path to open for a household file: in the household folder (see
// platform/household.hpp), the name as given or an entry there that differs
// from it only in letter case.
std::string Household_Path(std::string_view name);
// The path to open for a file that ships with the programs: in the shipped
// data folder only (FIRSTAID_DATA, else ../share/firstaid beside the
// executable), never the current folder.
std::string Shipped_Path(std::string_view name);
// The shipped data folder beside the executable (may not exist).
std::string Data_Folder();
// A directory search for the name in the household folder: any entry,
// files and folders alike, letter case ignored.
bool File_Exists(std::string_view name);
// The lookups above keep each folder's names while the folder is unchanged;
// a program that creates, renames or removes a file by other means than
// Record_File calls this, so that the next lookup reads the folder again.
void Forget_Folder_Listings();

// Every open is made without waiting and only a regular file is used: a
// FIFO, a terminal or a device is error 5, never a freeze. A household file
// is also never opened through a symbolic link.
class Record_File {
 public:
  Record_File(std::string path, std::size_t record_size, bool household = false);
  ~Record_File();
  Record_File(const Record_File&) = delete;
  Record_File& operator=(const Record_File&) = delete;

  // Opens an existing file; for reading and writing unless read_only.
  Io_Result Reset(bool read_only = false);
  // Creates the file, or empties an existing one.
  Io_Result Rewrite();
  // Reads one whole record; a record past the end is error 100.
  Io_Result Read(long record, void* buffer);
  // Writes one whole record and flushes it to the disk.
  Io_Result Write(long record, const void* buffer);
  Io_Result Record_Count(long& records);
  // Flushes and closes; a failure here is reported like a write failure.
  Io_Result Close();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::size_t record_size_;
  bool household_ = false;
  int fd_ = -1;
  bool written_ = false;
};

class Text_Reader {
 public:
  Text_Reader() = default;
  ~Text_Reader();
  Text_Reader(const Text_Reader&) = delete;
  Text_Reader& operator=(const Text_Reader&) = delete;

  // Opens a regular file without waiting; household: never through a link.
  Io_Result Open(const std::string& path, bool household = false);
  // True at the end of the file; false after a read error, which the next
  // Read_Line reports.
  bool At_End();
  // Reads one line (ended by CR LF or a lone LF), keeping its first keep
  // characters and skipping the rest of the line.
  Io_Result Read_Line(std::string& line, std::size_t keep);
  void Close();

 private:
  int Peek();
  bool Fill();

  int fd_ = -1;
  char buffer_[16384] = {};
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  int error_ = 0;
};

// The run time's error report: hands the terminal back, writes
// "Runtime error N at SSSS:OOOO." and a line with the file and the reason
// on standard error, and ends the program with exit code N. The location
// tells the failing call sites apart.
[[noreturn]] void Run_Error(int code, std::string_view file, std::string_view reason,
                            std::source_location where = std::source_location::current());
// Run_Error when the result is a failure.
void Check(const Io_Result& result, std::string_view file,
           std::source_location where = std::source_location::current());
// The report text of the last Run_Error (for tests).
const std::string& Last_Run_Error();
// The location text (SSSS:OOOO) that a call site gets.
std::string Error_Location(const std::source_location& where);

}  // namespace pc

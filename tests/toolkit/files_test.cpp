// The DOS file services: record files, text lines, names that ignore case,
// error numbers and the run-time error report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "headless_fixture.hpp"
#include "platform/dos_files.hpp"
#include "platform/headless_host.hpp"

namespace fs = std::filesystem;
using fixture::Write_File;

namespace {

class Files_Test : public ::testing::Test {
 protected:
  test_support::Temporary_Folder folder_{"vyx-files", test_support::Household_Home()};
};

TEST_F(Files_Test, RecordsAreAddressedFromZeroAndWritesKeepTheRest) {
  Write_File("Data.Dat", std::string(10, 'a') + std::string(10, 'b') + "tail");
  pc::Record_File file("Data.Dat", 10);
  ASSERT_TRUE(file.Reset().Ok());
  char record[10];
  ASSERT_TRUE(file.Read(1, record).Ok());
  EXPECT_EQ(std::string(record, 10), std::string(10, 'b'));
  EXPECT_EQ(file.Read(2, record).code, pc::Err_Disk_Read);  // only 4 bytes there
  ASSERT_TRUE(file.Write(0, "0123456789").Ok());
  long records = 0;
  ASSERT_TRUE(file.Record_Count(records).Ok());
  EXPECT_EQ(records, 2);
  ASSERT_TRUE(file.Close().Ok());
  std::ifstream in("Data.Dat", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "0123456789" + std::string(10, 'b') + "tail");
}

TEST_F(Files_Test, OpeningFailuresGiveTheRunTimeNumbers) {
  pc::Record_File missing("Nothing.Dat", 4);
  EXPECT_EQ(missing.Reset().code, pc::Err_File_Not_Found);
  fs::create_directory("Folder.Dat");
  pc::Record_File folder("Folder.Dat", 4);
  EXPECT_EQ(folder.Reset().code, pc::Err_Access_Denied);
  Write_File("Locked.Dat", "1234");
  ::chmod("Locked.Dat", 0444);
  pc::Record_File locked("Locked.Dat", 4);
  EXPECT_EQ(locked.Reset().code, pc::Err_Access_Denied);
  EXPECT_TRUE(locked.Reset(true).Ok());
  char bytes[4];
  pc::Record_File closed("Locked.Dat", 4);
  EXPECT_EQ(closed.Read(0, bytes).code, pc::Err_File_Not_Open);
  EXPECT_EQ(pc::Dos_Error(ENOTDIR, false), pc::Err_Path_Not_Found);
  EXPECT_EQ(pc::Dos_Error(EMFILE, false), pc::Err_Too_Many_Files);
  EXPECT_EQ(pc::Dos_Error(ENOSPC, true), pc::Err_Disk_Write);
  EXPECT_EQ(pc::Dos_Error(EIO, false), pc::Err_Disk_Read);
}

// Every line of a text file, each cut to keep characters; a failed read
// ends the list with "(error)".
std::vector<std::string> All_Lines(const std::string& path, std::size_t keep) {
  pc::Text_Reader reader;
  if (!reader.Open(path).Ok()) return {"(not opened)"};
  std::string line;
  std::vector<std::string> lines;
  while (!reader.At_End()) {
    if (!reader.Read_Line(line, keep).Ok()) {
      lines.emplace_back("(error)");
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(Files_Test, TextLinesEndWithCrLfOrLfAndAreCutWhereAsked) {
  Write_File("Notes.Txt", "first\r\nsecond line is long\nthird\r\n\r\nlast");
  EXPECT_EQ(All_Lines("Notes.Txt", 6),
            (std::vector<std::string>{"first", "second", "third", "", "last"}));
  pc::Text_Reader empty;
  Write_File("Empty.Txt", "");
  ASSERT_TRUE(empty.Open("Empty.Txt").Ok());
  EXPECT_TRUE(empty.At_End());
  pc::Text_Reader none;
  EXPECT_EQ(none.Open("None.Txt").code, pc::Err_File_Not_Found);
}

// Files are read a block at a time: a CR LF split between two blocks still
// ends the line, and a CR without a LF, even the file's last character, is
// part of the line.
TEST_F(Files_Test, TextLinesEndTheSameWhereverTheReadsDivideTheFile) {
  for (const std::size_t before : {4094, 4095, 4096, 8191, 8192, 16382, 16383, 16384, 16385}) {
    SCOPED_TRACE(before);
    Write_File("Long.Txt", std::string(before, 'a') + "\r\nx\ry\n\r\r\nend\r");
    EXPECT_EQ(All_Lines("Long.Txt", 20000),
              (std::vector<std::string>{std::string(before, 'a'), "x\ry", "\r", "end\r"}));
  }
}

TEST_F(Files_Test, NamesMatchIgnoringCaseWhenTheExactOneIsMissing) {
  Write_File("CONTACTS.DAT", "x");
  const std::string here = fs::current_path().string();
  EXPECT_TRUE(pc::File_Exists("Contacts.Dat"));
  EXPECT_EQ(pc::Household_Path("Contacts.Dat"), here + "/CONTACTS.DAT");
  EXPECT_EQ(pc::Household_Path("Vyx.Cfg"), here + "/Vyx.Cfg");
  EXPECT_FALSE(pc::File_Exists("Vyx.Cfg"));
  fs::create_directory("Sub");
  EXPECT_TRUE(pc::File_Exists("sub"));  // the directory search finds folders too
  // A name with a directory part is never looked up.
  EXPECT_FALSE(pc::File_Exists("../CONTACTS.DAT"));
  EXPECT_EQ(pc::Household_Path("../x"), "../x");
}

// Sets the current folder's modification time an hour back, as for a
// household folder left alone since the last run.
void Age_Folder() {
  const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ".", old, 0), 0);
}

TEST_F(Files_Test, LookupsSeeFilesMadeAndRemovedSinceTheLastOne) {
  Write_File("Contacts.Dat", "x");
  Age_Folder();
  EXPECT_FALSE(pc::File_Exists("Vyx.Cfg"));
  EXPECT_FALSE(pc::File_Exists("Vyx.Cfg"));
  Write_File("VYX.CFG", "x");  // by another program
  EXPECT_EQ(fs::path(pc::Household_Path("Vyx.Cfg")).filename(), "VYX.CFG");
  Age_Folder();
  EXPECT_TRUE(pc::File_Exists("Vyx.Cfg"));
  fs::remove("VYX.CFG");
  EXPECT_FALSE(pc::File_Exists("Vyx.Cfg"));
  pc::Record_File made("vyx.cfg", 1);
  ASSERT_TRUE(made.Rewrite().Ok());
  ASSERT_TRUE(made.Close().Ok());
  EXPECT_EQ(fs::path(pc::Household_Path("Vyx.Cfg")).filename(), "vyx.cfg");
}

TEST_F(Files_Test, ShippedFilesComeFromTheDataFolderOnly) {
  // FIRSTAID_DATA names the data set; without it, the folder beside the
  // executable. The current folder is never looked in.
  ::setenv("FIRSTAID_DATA", "/nowhere", 1);
  EXPECT_EQ(pc::Shipped_Path("Nowhere.Dat"), "/nowhere/Nowhere.Dat");
  fs::create_directory("data");
  Write_File("data/steps.DAT", "x");
  Write_File("Topics.Dat", "a stale copy");
  ::setenv("FIRSTAID_DATA", "data", 1);
  EXPECT_EQ(pc::Shipped_Path("Steps.dat"), "data/steps.DAT");
  ::unsetenv("FIRSTAID_DATA");
  EXPECT_NE(pc::Data_Folder().find("/../share/firstaid"), std::string::npos);
  EXPECT_EQ(pc::Shipped_Path("Topics.Dat").rfind(pc::Data_Folder(), 0), 0u);
}

TEST_F(Files_Test, RunTimeErrorReportsAndEnds) {
  pc::Headless_Host host;
  try {
    pc::Check({pc::Err_Disk_Read, "read past the end of the file"}, "Vyx.Cfg");
    FAIL();
  } catch (const pc::Program_Exit& exit) {
    EXPECT_EQ(exit.code, 100);
  }
  EXPECT_TRUE(std::regex_match(
      pc::Last_Run_Error(),
      std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\nVyx.Cfg: read past the end "
                 "of the file\n")));
  EXPECT_GE(host.hand_backs, 1);
  // Two call sites give two locations.
  const std::string first = pc::Error_Location(std::source_location::current());
  const std::string second = pc::Error_Location(std::source_location::current());
  EXPECT_NE(first, second);
  EXPECT_NO_THROW(pc::Check({}, "fine"));
}

}  // namespace

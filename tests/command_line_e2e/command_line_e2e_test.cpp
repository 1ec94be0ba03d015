// The built firstaid with options, over the shipped data set: on a pipe
// without any terminal, on a pseudo-terminal, and printing to a private
// print spooler or to none at all; and F2 of the full-screen program's
// procedure screen against the same spooler.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cups_fixture.hpp"
#include "data/format.hpp"
#include "headless_fixture.hpp"
#include "index_manifest.hpp"
#include "platform/cp437.hpp"
#include "pty_session.hpp"

namespace {

using Lines = std::vector<std::string>;
constexpr const char* Program = VYX_BIN_DIR "/firstaid";
constexpr const char* Queue = "procedures";
constexpr std::size_t Page_Lines = 66;

std::string Read_Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped records, each as its text.
Lines Read_Steps() {
  const std::string bytes = Read_Text(VYX_DATA_DIR "/Steps.dat");
  Lines records;
  const std::size_t size = fa::Step_Record_Size;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const auto length =
        std::min<std::size_t>(static_cast<unsigned char>(bytes[at]), fa::Step_Width);
    records.push_back(bytes.substr(at + 1, length));
  }
  return records;
}

std::string Glyphs(const std::string& text) {
  std::string out;
  for (const char c : text) pc::Append_Utf8(out, pc::Cp437_Glyph(static_cast<std::uint8_t>(c)));
  return out;
}

manifest::Index_Line Index_Line_Of(const std::string& topic) {
  for (const manifest::Index_Line& line : manifest::Read_Index(VYX_INDEX_MANIFEST)) {
    if (line.topic == topic) return line;
  }
  ADD_FAILURE() << "no index line " << topic;
  return {};
}

// The procedure as --show gives it under a complete phone book: the first
// twelve entries, then the procedure's records, in code page 437.
Lines Expected_Procedure(const std::string& topic) {
  Lines lines = {"Emergency phone numbers:"};
  for (int n = 1; n <= 12; ++n) {
    std::string label = "Phone number " + std::to_string(n);
    label.resize(18, ' ');
    lines.push_back("  " + label + " (555) 123-4567");
  }
  lines.emplace_back();
  const manifest::Index_Line line = Index_Line_Of(topic);
  const Lines steps = Read_Steps();
  for (int r = line.first; r <= line.last; ++r) {
    lines.push_back(steps[static_cast<std::size_t>(r - 1)]);
  }
  return lines;
}

std::string Joined(const Lines& lines, std::string_view end, bool glyphs) {
  std::string text;
  for (const std::string& line : lines) text += (glyphs ? Glyphs(line) : line) + std::string(end);
  return text;
}

struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the program in the folder with only this environment, standard
// input from /dev/null and the outputs into files: no terminal anywhere.
Ran Run_Piped(const std::string& folder, const Lines& arguments, const Lines& environment,
              const char* program = Program) {
  const std::string out_path = folder + "/.out";
  const std::string err_path = folder + "/.err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setsid();  // no controlling terminal either
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(program, argv.data(), envp.data());
    ::_exit(127);
  }
  Ran ran;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    ran.code = WEXITSTATUS(status);
  }
  ran.out = Read_Text(out_path);
  ran.err = Read_Text(err_path);
  return ran;
}

// A printer document as its pages, each as its lines; every line must end
// with CR LF and the document with a form feed.
std::vector<Lines> Pages_Of(const std::string& bytes) {
  std::vector<Lines> pages(1);
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\f') {
      ++i;
      if (i < bytes.size()) pages.emplace_back();
      continue;
    }
    const std::size_t end = bytes.find("\r\n", i);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << i;
    if (end == std::string::npos) break;
    pages.back().push_back(bytes.substr(i, end - i));
    i = end + 2;
  }
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.empty() ? '\0' : bytes.back(), '\f');
  for (const Lines& page : pages) EXPECT_LE(page.size(), Page_Lines);
  return pages;
}

Lines All_Lines(const std::vector<Lines>& pages) {
  Lines lines;
  for (const Lines& page : pages) lines.insert(lines.end(), page.begin(), page.end());
  return lines;
}

class Command_Line : public ::testing::Test {
 protected:
  void SetUp() override { fixture::Write_Complete_Contacts(folder_); }

  Ran Run(const Lines& arguments, const std::string& locale = "C.UTF-8") {
    return Run_Piped(folder_, arguments,
                     {"LANG=" + locale, "LC_ALL=" + locale, "PATH=/usr/bin:/bin"});
  }

  const test_support::Temporary_Folder temporary_{"vyx-e2e"};
  const std::string& folder_ = temporary_.Text();
};

TEST_F(Command_Line, EachOptionOnAPipe) {
  const Ran list = Run({"--list"});
  EXPECT_EQ(list.code, 0) << list.err;
  Lines topics;
  for (const manifest::Index_Line& line : manifest::Read_Index(VYX_INDEX_MANIFEST)) {
    topics.push_back(line.topic);
  }
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(list.out, Joined(topics, "\n", true));

  const Ran show = Run({"--show", "choking,", "ADULT"});
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_EQ(show.out, Joined(Expected_Procedure("Choking, adult"), "\n", true));
  EXPECT_EQ(show.err, "");
  // Its sources and check date come last.
  EXPECT_NE(show.out.find("\nSources: "), std::string::npos);
  EXPECT_NE(show.out.find("\nLast checked: 20"), std::string::npos);

  const Ran card = Run({"--show", "card"});
  EXPECT_EQ(card.code, 0) << card.err;
  EXPECT_LE(static_cast<std::size_t>(std::count(card.out.begin(), card.out.end(), '\n')),
            Page_Lines);
  EXPECT_NE(card.out.find("ADULT CPR"), std::string::npos);
  EXPECT_NE(card.out.find("CHOKING ADULT"), std::string::npos);
  EXPECT_NE(card.out.find("SEVERE BLEEDING"), std::string::npos);

  // Outside UTF-8 the output is plain ASCII.
  const Ran ascii = Run({"--list"}, "C");
  EXPECT_EQ(ascii.code, 0);
  EXPECT_EQ(std::count(ascii.out.begin(), ascii.out.end(), '\n'), static_cast<long>(topics.size()));
  EXPECT_TRUE(std::all_of(ascii.out.begin(), ascii.out.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 128; }));

  struct Case {
    Lines arguments;
    int code;
    std::string out_start;
    std::string err_start;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: firstaid\n", ""},
      {{"--version"}, 0, "firstaid (Vyx - Emergency First Aid) ", ""},
      {{"--show", "chok"}, 1, "", "firstaid: several index lines fit \"chok\""},
      {{"--show", "xyzzy", "plugh"}, 1, "", "firstaid: no index line fits \"xyzzy plugh\""},
      {{"--frobnicate"}, 2, "", "firstaid: unknown option --frobnicate\nUsage: firstaid\n"},
      {{"--print"}, 2, "", "firstaid: --print needs the words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Ran ran = Run(c.arguments);
    EXPECT_EQ(ran.code, c.code);
    EXPECT_EQ(ran.out.rfind(c.out_start, 0), 0u) << ran.out;
    EXPECT_EQ(ran.err.rfind(c.err_start, 0), 0u) << ran.err;
    if (c.out_start.empty()) {
      EXPECT_EQ(ran.out, "");
    }
  }
}

// The shipped data is found beside the program itself, however it was
// started: through a link in another folder, by a relative name.
TEST_F(Command_Line, StartedThroughALinkItFindsItsOwnData) {
  std::filesystem::create_symlink(Program, folder_ + "/first-aid-link");
  for (const std::string& started_as :
       {folder_ + "/first-aid-link", std::string("./first-aid-link")}) {
    SCOPED_TRACE(started_as);
    const Ran list =
        Run_Piped(folder_, {"--list"}, {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"}, started_as.c_str());
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("CPR, adult"), std::string::npos) << list.out.substr(0, 200);
  }
}

TEST_F(Command_Line, EachOptionOnATerminalWritesWhatThePipeGets) {
  struct Case {
    Lines arguments;
    int code;
  };
  const Case cases[] = {
      {{"--list"}, 0},         {{"--show", "chok"}, 1}, {{"--show", "severe", "bleeding"}, 0},
      {{"--show", "card"}, 0}, {{"--help"}, 0},         {{"--version"}, 0},
      {{"--frobnicate"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Ran piped = Run(c.arguments);
    e2e::Session_Options options;
    options.program = Program;
    options.arguments = c.arguments;
    options.folder = folder_;
    e2e::Pty_Session session(options);
    ASSERT_TRUE(session.Started());
    EXPECT_EQ(session.Wait_Exit(10000), c.code);
    // The terminal ends each line with CR LF; the program takes nothing
    // over.
    std::string shown = session.Output();
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    EXPECT_EQ(shown, piped.out + piped.err);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_FALSE(session.Alternate_Screen());
  }
}

TEST_F(Command_Line, NoSpoolerEndsWithTheDeviceWriteFault) {
  const Ran ran = Run_Piped(folder_, {"--print", "card"},
                            {"LANG=C.UTF-8", "CUPS_SERVER=" + folder_ + "/no-spooler.sock",
                             "CUPS_SERVERROOT=" + folder_});
  EXPECT_EQ(ran.code, 160);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err.rfind("Runtime error 160 at ", 0), 0u) << ran.err;
  EXPECT_NE(ran.err.find("\nLPT1: "), std::string::npos) << ran.err;
}

// A client library that cannot be loaded is reported as the device's
// fault, naming the library, as an unreachable spooler is.
TEST_F(Command_Line, NoSpoolerLibraryEndsWithTheDeviceWriteFault) {
  const std::string libraries = folder_ + "/lib";
  ASSERT_EQ(::mkdir(libraries.c_str(), 0700), 0);
  // Found first on the library path, and not a library at all.
  std::ofstream(libraries + "/libcups.so.2") << "not a shared object\n";
  const Ran ran =
      Run_Piped(folder_, {"--print", "card"}, {"LANG=C.UTF-8", "LD_LIBRARY_PATH=" + libraries});
  EXPECT_EQ(ran.code, 160);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err.rfind("Runtime error 160 at ", 0), 0u) << ran.err;
  EXPECT_NE(ran.err.find("\nLPT1: the print spooler's client library cannot be loaded: "),
            std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("libcups.so.2"), std::string::npos) << ran.err;
}

class Printing : public Command_Line {
 protected:
  void SetUp() override {
    Command_Line::SetUp();
    const std::string why = receipt_test::Private_Spooler::Unavailable_Reason();
    if (!why.empty()) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(spooler_.Start(error)) << error;
    ASSERT_TRUE(spooler_.Add_Raw_Queue(Queue, true, error)) << error;
    for (const auto& [name, value] : spooler_.Client_Environment()) {
      if (!value.empty()) environment_.push_back(name + "=" + value);
    }
  }

  std::string Print(const Lines& arguments) {
    const Ran ran = Run_Piped(folder_, arguments, environment_);
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(spooler_.Wait_Until_Done(Queue, 15000)) << spooler_.Error_Log();
    return spooler_.Read_Output(Queue);
  }

  receipt_test::Private_Spooler spooler_;
  Lines environment_ = {"LANG=C.UTF-8"};
};

TEST_F(Printing, APrintedProcedureIsItsTextInPagesOfCrLfLines) {
  const std::vector<Lines> pages = Pages_Of(Print({"--print", "choking", "adult"}));
  EXPECT_EQ(All_Lines(pages), Expected_Procedure("Choking, adult"));

  // A long procedure runs over pages, none starting with a blank line.
  const std::vector<Lines> long_pages = Pages_Of(Print({"--print", "cpr", "adult"}));
  EXPECT_GT(long_pages.size(), 1u);
  for (const Lines& page : long_pages) {
    ASSERT_FALSE(page.empty());
    EXPECT_FALSE(page.front().empty());
  }
}

TEST_F(Printing, TheCardIsOnePage) {
  const std::string bytes = Print({"--print", "card"});
  const std::vector<Lines> pages = Pages_Of(bytes);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 1);
  const Lines& card = pages[0];
  EXPECT_EQ(card[0], "EMERGENCY PHONE NUMBERS AND FIRST AID - keep this card by the phone");
  // Twelve numbers, two a line, in the display form.
  EXPECT_EQ(card[2], "  Phone number 1     (555) 123-4567     Phone number 2     (555) 123-4567");
  for (const char* heading : {"ADULT CPR", "CHOKING ADULT", "SEVERE BLEEDING"}) {
    EXPECT_TRUE(std::any_of(card.begin(), card.end(), [&](const std::string& l) {
      return l.rfind(heading, 0) == 0;
    })) << heading;
  }
}

TEST_F(Printing, F2OnTheProcedureScreenPrintsTheProcedureShown) {
  e2e::Session_Options options;
  options.program = Program;
  options.folder = folder_;
  for (const std::string& e : environment_) options.environment.push_back(e);
  e2e::Pty_Session s(options);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.Wait_Text(5, 45, "A  Index of Emergencies"));
  s.Send("A");
  ASSERT_TRUE(s.Wait_For([&] { return s.Screen_Contains("CPR"); }));
  s.Send(e2e::keys::Enter);  // line 1, adult CPR
  ASSERT_TRUE(s.Wait_For([&] { return s.Screen_Contains("<F2> Print this procedure"); }));
  s.Send("\x1bOQ");  // F2
  ASSERT_TRUE(
      s.Wait_For([&] { return s.Screen_Contains("The procedure went to the printer."); }, 15000));
  s.Send(e2e::keys::Enter);
  ASSERT_TRUE(s.Wait_For([&] { return !s.Screen_Contains("went to the printer"); }));
  EXPECT_TRUE(s.Screen_Contains("<F2> Print this procedure"));
  ASSERT_TRUE(spooler_.Wait_Until_Done(Queue, 15000)) << spooler_.Error_Log();
  const std::vector<Lines> pages = Pages_Of(spooler_.Read_Output(Queue));
  const Lines cpr = Expected_Procedure("CPR, adult");
  EXPECT_EQ(All_Lines(pages).size(), cpr.size());
  EXPECT_EQ(All_Lines(pages).front(), cpr.front());
  EXPECT_EQ(All_Lines(pages).back(), cpr.back());

  // With the spooler gone, the error shows in a window and the program
  // goes on.
  spooler_.Stop();
  s.Send("\x1bOQ");
  ASSERT_TRUE(s.Wait_For([&] { return s.Screen_Contains("Cannot print."); }, 15000));
  s.Send(e2e::keys::Enter);
  ASSERT_TRUE(s.Wait_For([&] { return !s.Screen_Contains("Cannot print."); }));
  s.Send(e2e::keys::Enter);
  ASSERT_TRUE(s.Wait_Text(5, 45, "A  Index of Emergencies"));
  s.Send(e2e::keys::Esc);
  EXPECT_EQ(s.Wait_Exit(10000), 0);
}

}  // namespace

// What the terminal host makes of terminfo's facts and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal_parts.hpp"

namespace {

using Colors = pc::Terminal_Caps::Colors;

// The capabilities in words: the colour mode, then "shape" (cursor shapes
// by DECSCUSR), "mouse", "alt" (alternate screen) and "console" (the Linux
// console's own sequences), "ech", "rep" and "bce" (erase, repeat, erase
// in colour) for those that hold.
std::string Describe(const pc::Terminal_Capabilities& found) {
  std::string text;
  switch (found.caps.colors) {
    case Colors::None: text = "mono"; break;
    case Colors::Eight: text = "8"; break;
    case Colors::Sixteen: text = "16"; break;
    case Colors::True_Color: text = "truecolor"; break;
  }
  if (found.caps.cursor_shape) text += " shape";
  if (found.mouse) text += " mouse";
  if (found.alt_screen) text += " alt";
  if (found.caps.linux_console) text += " console";
  if (found.caps.ech) text += " ech";
  if (found.caps.rep) text += " rep";
  if (found.caps.bce) text += " bce";
  if (found.decoder.linux_console != found.caps.linux_console) text += " (decoder differs)";
  return text;
}

struct Case {
  const char* term;
  const char* colorterm;
  pc::Terminfo_Facts facts;  // known, colours, Ss, kmous, smcup, ech, rep, bce
  const char* expected;
};

TEST(Terminal_Capabilities, FollowTerminfoAndTheEnvironment) {
  const std::vector<Case> cases = {
      {"xterm-256color",
       "truecolor",
       {true, 256, true, true, true, true, true, true},
       "truecolor shape mouse alt ech rep bce"},
      {"xterm-256color", "24bit", {true, 256, true, true, true}, "truecolor shape mouse alt"},
      {"xterm-256color",
       "",
       {true, 256, true, true, true, true, true, true},
       "16 shape mouse alt ech rep bce"},
      {"xterm-256color", "yes", {true, 256, true, true, true}, "16 shape mouse alt"},
      {"xterm", "", {true, 8, false, true, true}, "8 mouse alt"},
      {"screen", "", {true, 8, false, true, true}, "8 mouse alt"},
      {"screen-256color", "truecolor", {true, 256, false, true, true}, "truecolor mouse alt"},
      // Each of erase, repeat and erase in colour as terminfo has it.
      {"ansi", "", {true, 8, false, false, false, true, true, false}, "8 ech rep"},
      {"rxvt", "", {true, 8, false, true, true, false, false, true}, "8 mouse alt bce"},
      {"vt220", "", {true, 0, false, false, false, true, false, false}, "mono ech"},
      // The console: no mouse reports, no alternate screen and cursor shapes
      // of its own, whatever its description says.
      {"linux", "", {true, 8, true, true, true, true, false, true}, "8 console ech bce"},
      {"linux-16color", "", {true, 16, false, false, false}, "16 console"},
      // Without colours, truecolor in the environment changes nothing.
      {"vt100", "truecolor", {true, 0, false, false, false}, "mono"},
      {"dumb", "", {true, 0, false, false, false}, "mono"},
      {"xterm-mono", "", {true, 0, false, true, true}, "mono mouse alt"},
      // A terminal terminfo does not know: eight colours and nothing more.
      {"no-such-terminal", "", {false, 0, false, false, false}, "8"},
      {"", "truecolor", {false, 0, false, false, false}, "truecolor"},
  };
  for (const Case& c : cases) {
    for (const bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string("TERM=") + c.term + " COLORTERM=" + c.colorterm +
                   (utf8 ? " UTF-8" : ""));
      const pc::Terminal_Capabilities found =
          pc::Detect_Capabilities(c.facts, pc::Terminal_Environment{c.term, c.colorterm, utf8});
      EXPECT_EQ(Describe(found), c.expected);
      EXPECT_EQ(found.caps.utf8, utf8);
      EXPECT_EQ(found.decoder.utf8, utf8);
    }
  }
}

// A terminal that cannot place the cursor is refused before anything is
// drawn, with the reason in words; one terminfo does not know is tried.
TEST(Terminal_Capabilities, TerminalsWithoutCursorAddressingAreRefused) {
  struct Refusal_Case {
    const char* term;
    pc::Terminfo_Facts facts;  // known, colours, Ss, kmous, smcup, ech, rep, bce, cup, hc
    const char* reason;        // a part of the message; empty: accepted
  };
  const std::vector<Refusal_Case> cases = {
      {"xterm-256color", {true, 256, true, true, true, false, false, false, true, false}, ""},
      {"linux", {true, 8, false, false, false, false, false, false, true, false}, ""},
      {"no-such-terminal", {false, 0, false, false, false, false, false, false, false, false}, ""},
      {"", {false, 0, false, false, false, false, false, false, false, false}, ""},
      {"dumb",
       {true, 0, false, false, false, false, false, false, false, false},
       "(TERM=dumb) cannot place the cursor"},
      {"dumb",
       {false, 0, false, false, false, false, false, false, false, false},
       "cannot place the cursor"},
      {"tty33",
       {true, 0, false, false, false, false, false, false, false, true},
       "(TERM=tty33) prints on paper"},
      {"glass",
       {true, 0, false, false, false, false, false, false, false, false},
       "(TERM=glass) has no cursor addressing"},
  };
  for (const Refusal_Case& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term);
    const pc::Terminal_Capabilities found =
        pc::Detect_Capabilities(c.facts, pc::Terminal_Environment{c.term, "", true});
    if (std::string(c.reason).empty()) {
      EXPECT_EQ(found.missing, "");
    } else {
      EXPECT_NE(found.missing.find(c.reason), std::string::npos) << found.missing;
    }
  }
}

// The character set comes from the locale's name, by the order the C
// library reads the variables in, whether or not that locale is installed.
TEST(Terminal_Environment, UtfEightWhenTheLocaleInForceNamesIt) {
  struct Locale_Case {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  };
  const Locale_Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_GB.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, "C", "en_GB.UTF-8", false},
      {"C", "en_GB.UTF-8", "en_GB.UTF-8", false},
      {"", "", "fr_FR.UTF-8", true},
      {"", "fr_FR.UTF-8", "C", true},
      {"en_AU.UTF-8", "C", "C", true},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : names) {
    const char* was = std::getenv(name);
    saved.emplace_back(name, was == nullptr ? std::string("\1") : std::string(was));
  }
  for (const Locale_Case& c : cases) {
    const char* values[] = {c.all, c.ctype, c.lang};
    std::string trace;
    for (int i = 0; i < 3; ++i) {
      trace += std::string(names[i]) + "=" + (values[i] == nullptr ? "(unset)" : values[i]) + " ";
      if (values[i] == nullptr) {
        ::unsetenv(names[i]);
      } else {
        ::setenv(names[i], values[i], 1);
      }
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(pc::Read_Terminal_Environment().utf8, c.utf8);
  }
  for (const auto& [name, value] : saved) {
    if (value == "\1") {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

}  // namespace

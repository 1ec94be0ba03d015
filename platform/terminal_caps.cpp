// Capability detection: what the terminal can do, decided from the facts of
// its terminfo description and from the environment, with nothing asked of
// the terminal itself.

#include <cstdlib>
#include <string>

#include "platform/cp437.hpp"
#include "platform/terminal_parts.hpp"

namespace pc {

Terminal_Capabilities Detect_Capabilities(const Terminfo_Facts& facts,
                                          const Terminal_Environment& environment) {
  // The Linux console's terminfo promises less than the console does, and
  // its cursor shapes and mouse reports are its own.
  const bool linux_console = environment.term.rfind("linux", 0) == 0;
  // A terminal terminfo does not describe is taken to have the eight colours
  // nearly every terminal has.
  const int colors = facts.known ? facts.colors : 8;
  const bool truecolor = environment.colorterm == "truecolor" || environment.colorterm == "24bit";

  Terminal_Capabilities found;
  found.caps.utf8 = environment.utf8;
  found.caps.linux_console = linux_console;
  if (colors < 8) {
    found.caps.colors = Terminal_Caps::Colors::None;
  } else if (truecolor) {
    found.caps.colors = Terminal_Caps::Colors::True_Color;
  } else if (colors >= 16) {
    found.caps.colors = Terminal_Caps::Colors::Sixteen;
  } else {
    found.caps.colors = Terminal_Caps::Colors::Eight;
  }
  found.caps.cursor_shape = !linux_console && facts.cursor_shape;
  found.caps.ech = facts.ech;
  found.caps.rep = facts.rep;
  found.caps.bce = facts.bce;
  found.decoder.utf8 = environment.utf8;
  found.decoder.linux_console = linux_console;
  found.mouse = !linux_console && facts.mouse;
  found.alt_screen = !linux_console && facts.alternate_screen;
  const std::string named = environment.term.empty() ? "" : " (TERM=" + environment.term + ")";
  if (environment.term == "dumb") {
    found.missing = "the terminal" + named + " cannot place the cursor, which a full screen needs";
  } else if (facts.known && facts.prints_on_paper) {
    found.missing = "the terminal" + named + " prints on paper and cannot show a screen";
  } else if (facts.known && !facts.cursor_addressing) {
    found.missing = "the terminal" + named + " has no cursor addressing, which a full screen needs";
  }
  return found;
}

Terminal_Environment Read_Terminal_Environment() {
  Terminal_Environment environment;
  const char* term = std::getenv("TERM");
  if (term != nullptr) environment.term = term;
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr) environment.colorterm = colorterm;
  environment.utf8 = Locale_Names_Utf8();
  return environment;
}

}  // namespace pc

// Code page 437: the PC's character set, and how its characters look on a
// terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that shows the code page 437 code on screen: the
// PC font's graphical forms for 1-31 and 127, a blank for 0 and 255.
char32_t Cp437_Glyph(std::uint8_t code);
// A readable ASCII stand-in for terminals without UTF-8.
char Cp437_Ascii(std::uint8_t code);
// The code page 437 code of a typed Unicode character: 32-126 as
// themselves, others to their code of 128-254; -1 when there is none.
int Cp437_From_Unicode(char32_t character);
// One UTF-8 character read from n bytes at p: the bytes it used (0 when
// they are only the start of one and more may come, unless at_end) and the
// character, or -1 where the bytes are not well-formed UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included); a bad byte after
// the first is not used, so that it starts anew.
struct Utf8_Read {
  std::size_t used = 0;
  long character = -1;
};
Utf8_Read Read_Utf8(const std::uint8_t* p, std::size_t n, bool at_end);
// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
// With cut_end, a sequence left incomplete at the very end counts as well
// formed: the text was cut there.
bool Valid_Utf8(std::string_view text, bool cut_end = false);
// UTF-8 text in code page 437: each character as its code, the dashes,
// quotes and blanks of typesetting as their plain forms, a character
// without a code as '?'; at most limit codes. Control codes stay as they
// are (the caller writes them literally).
std::string Utf8_To_Cp437(std::string_view text, std::size_t limit);
// Appends the UTF-8 encoding of a character.
void Append_Utf8(std::string& out, char32_t character);

// Whether the user's locale settings name UTF-8 as their character set: the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty, by the
// character set in its name ("en_GB.UTF-8", "C.utf8"). The name is enough:
// it is what the terminal was set up to show, even on a machine where that
// locale is not installed, and nothing needs to be loaded to read it.
bool Locale_Names_Utf8();

}  // namespace pc

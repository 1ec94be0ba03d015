// Code page 437 on a terminal: the glyph each code shows, an ASCII stand-in
// for terminals without UTF-8, and the way back from a typed character.
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace pc {
namespace {

// What each code shows: the PC font's pictures for the control codes, a
// blank for 0 and 255.
// clang-format off
constexpr std::array<char32_t, 256> Glyphs = {
    // 00-0F
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    // 10-1F
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 20-7F: ASCII, with the house at 7F
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    // 80-8F
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 90-9F
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // A0-AF
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // B0-BF
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // C0-CF
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // D0-DF
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // E0-EF
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // F0-FF
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};
// clang-format on

// The stand-ins: lines become + - |, blocks and shades # : ., letters lose
// their accents, arrows point with ^ v < >.
// clang-format off
constexpr std::array<char, 256> Stand_Ins = {
    // 00-1F
    ' ', 'o', 'o', '*', '*', '*', '*', '*', '#', 'o', '#', 'm', 'f', 'd', 'd', '*',
    '>', '<', '|', '!', 'P', 'S', '-', '|', '^', 'v', '>', '<', 'L', '-', '^', 'v',
    // 20-7F
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', '^',
    // 80-9F
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',
    // A0-BF
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '%', '%', '!', '<', '>',
    '.', ':', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',
    // C0-DF
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '-', '+', '+',
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',
    // E0-FF
    'a', 'B', 'G', 'p', 'S', 's', 'u', 't', 'F', 'O', 'O', 'd', '8', 'f', 'e', 'n',
    '=', '+', '>', '<', '(', ')', '/', '~', 'o', '.', '.', 'v', 'n', '2', '#', ' ',
};
// clang-format on

// Landmarks that catch a shifted row in either table.
static_assert(Glyphs[0x7F] == U'\u2302' && Glyphs[0x80] == U'\u00C7' && Glyphs[0xB3] == U'\u2502');
static_assert(Glyphs[0xDB] == U'\u2588' && Glyphs[0xE0] == U'\u03B1' && Glyphs[0xFE] == U'\u25A0');
static_assert(Stand_Ins[0x7E] == '~' && Stand_Ins[0x80] == 'C' && Stand_Ins[0xB3] == '|');
static_assert(Stand_Ins[0xC4] == '-' && Stand_Ins[0xCD] == '-' && Stand_Ins[0xBA] == '|');
static_assert(Stand_Ins[0xDB] == '#' && Stand_Ins[0xE0] == 'a' && Stand_Ins[0xFE] == '#');

struct Reverse_Entry {
  char32_t character;
  std::uint8_t code;
};

// The characters of codes 128-254, sorted for a binary search.
const std::array<Reverse_Entry, 127>& Reverse_Table() {
  static const std::array<Reverse_Entry, 127> table = [] {
    std::array<Reverse_Entry, 127> entries{};
    for (int code = 128; code <= 254; ++code) {
      entries[static_cast<std::size_t>(code - 128)] = {Glyphs[static_cast<std::size_t>(code)],
                                                       static_cast<std::uint8_t>(code)};
    }
    std::sort(entries.begin(), entries.end(), [](const Reverse_Entry& a, const Reverse_Entry& b) {
      return a.character < b.character;
    });
    return entries;
  }();
  return table;
}

}  // namespace

char32_t Cp437_Glyph(std::uint8_t code) {
  return Glyphs[code];
}

char Cp437_Ascii(std::uint8_t code) {
  return Stand_Ins[code];
}

int Cp437_From_Unicode(char32_t character) {
  if (character >= 32 && character <= 126) return static_cast<int>(character);
  if (character < 128) return -1;
  const auto& table = Reverse_Table();
  const auto found = std::lower_bound(
      table.begin(), table.end(), character,
      [](const Reverse_Entry& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == table.end() || found->character != character) return -1;
  return found->code;
}

Utf8_Read Read_Utf8(const std::uint8_t* p, std::size_t n, bool at_end) {
  const std::uint8_t lead = p[0];
  if (lead < 0xC2 || lead > 0xF4) return {1, -1};
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead == 0xE0) low = 0xA0;   // no overlong forms
  if (lead == 0xED) high = 0x9F;  // no surrogates
  if (lead == 0xF0) low = 0x90;   // no overlong forms
  if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  long character = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= n) {
      if (at_end) return {i, -1};
      return {0, -1};
    }
    const std::uint8_t c = p[i];
    const std::uint8_t lo = i == 1 ? low : 0x80;
    const std::uint8_t hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return {i, -1};  // the offending byte starts anew
    character = (character << 6) | (c & 0x3F);
  }
  return {length, character};
}

namespace {

// Typesetting characters that code page 437 has only in a plain form.
int Plain_Form(char32_t character) {
  switch (character) {
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2009:
    case 0x202F: return ' ';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212: return '-';
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032: return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return '"';
    case 0x2039: return '<';
    case 0x203A: return '>';
    case 0x2026: return 0x2026;  // the ellipsis: three full stops
    case 0x00D7: return 'x';
    default: return -1;
  }
}

}  // namespace

bool Valid_Utf8(std::string_view text, bool cut_end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    // Cut short by the end: what there is fits the pattern so far.
    const Utf8_Read read = Read_Utf8(bytes + at, text.size() - at, !cut_end);
    if (read.used == 0) return true;
    if (read.character < 0) return false;
    at += read.used;
  }
  return true;
}

std::string Utf8_To_Cp437(std::string_view text, std::size_t limit) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size() && out.size() < limit;) {
    if (bytes[at] < 0x80) {
      out += static_cast<char>(bytes[at++]);
      continue;
    }
    const Utf8_Read read = Read_Utf8(bytes + at, text.size() - at, false);
    if (read.used == 0) break;  // a character cut short at the end
    at += read.used;
    if (read.character < 0) {
      out += '?';
      continue;
    }
    const auto character = static_cast<char32_t>(read.character);
    int code = Cp437_From_Unicode(character);
    if (code < 0) code = Plain_Form(character);
    if (code == 0x2026) {
      out.append(std::min<std::size_t>(3, limit - out.size()), '.');
      continue;
    }
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

void Append_Utf8(std::string& out, char32_t character) {
  // Surrogates and values beyond Unicode have no encoding: show the
  // replacement character in their place.
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) character = 0xFFFD;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

bool Locale_Names_Utf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
    name = nullptr;
  }
  if (name == nullptr) return false;
  // language_TERRITORY.charset@modifier
  const std::string_view full(name);
  const std::size_t dot = full.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view charset = full.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  std::string folded;
  for (const char c : charset) {
    if (c == '-' || c == '_') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded == "utf8";
}

}  // namespace pc

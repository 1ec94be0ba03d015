#include "firstaid/plain_text.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.hpp"

namespace fa {
namespace {

constexpr std::string_view Numbers_Heading = "Emergency phone numbers:";
constexpr std::string_view No_Numbers = "  (none entered yet)";
constexpr std::string_view Card_Title =
    "EMERGENCY PHONE NUMBERS AND FIRST AID - keep this card by the phone";
constexpr std::string_view Card_No_Numbers = "  No numbers entered yet. Write them here:";
constexpr std::string_view Card_Write_In = "  __________________   ____________________";
constexpr int Card_Write_In_Lines = 3;
// The display form of an entry: its name in the first 18 characters, then
// the number.
constexpr std::size_t Label_Width = 18;
// Two entries a line: the first one in a column this wide.
constexpr std::size_t Pair_Column = 38;
// A page may end early at a blank line, but only in its second half.
constexpr int Earliest_Break = Page_Lines / 2;

std::string Trim_End(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  return std::string(line.substr(0, end));
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// " 1. Make sure..." and the like: blanks, digits, a full stop, then a blank
// or nothing.
bool Numbered_Step(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == digits || i >= line.size() || line[i] != '.') return false;
  return i + 1 == line.size() || line[i + 1] == ' ';
}

// A line that starts a step, a paragraph or a heading, rather than
// continuing the one above it: at most one blank in front.
bool Starts_Unit(std::string_view line) {
  return line.size() < 2 || line[0] != ' ' || line[1] != ' ';
}

// The number of an entry in large print: each character followed by a
// blank, so it reads as double width.
std::string Spread(std::string_view number) {
  std::string out;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i > 0) out += ' ';
    out += number[i];
  }
  return out;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string Large_Entry(std::string_view shown) {
  const std::string label = Trim_End(shown.substr(0, std::min(shown.size(), Label_Width)));
  std::string_view number = shown.size() > Label_Width ? shown.substr(Label_Width) : "";
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  return Trim_End("  " + Padded(label, Label_Width) + "  " + Spread(number));
}

enum class Number_Layout { Large_Spaced, Large, Pairs };

std::vector<std::string> Number_Lines(const std::vector<std::string>& numbers,
                                      Number_Layout layout) {
  std::vector<std::string> lines;
  if (numbers.empty()) {
    lines.emplace_back(Card_No_Numbers);
    for (int i = 0; i < Card_Write_In_Lines; ++i) lines.emplace_back(Card_Write_In);
    return lines;
  }
  if (layout == Number_Layout::Pairs) {
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
      std::string line = "  " + Padded(numbers[i], Pair_Column);
      if (i + 1 < numbers.size()) line += numbers[i + 1];
      lines.push_back(Trim_End(line));
    }
    return lines;
  }
  for (const std::string& shown : numbers) {
    if (layout == Number_Layout::Large_Spaced && !lines.empty()) lines.emplace_back();
    lines.push_back(Large_Entry(shown));
  }
  return lines;
}

// An excerpt as steps that can be left out whole: each unit is a line that
// starts one and the lines that continue it.
using Units = std::vector<std::vector<std::string>>;

Units Split_Units(const std::vector<std::string>& excerpt) {
  Units units;
  for (const std::string& line : excerpt) {
    if (units.empty() || Starts_Unit(line)) units.emplace_back();
    units.back().push_back(line);
  }
  return units;
}

struct Card_Excerpt_State {
  std::string index_line;
  Units units;
  bool shortened = false;
};

std::vector<std::string> Build_Card(const std::vector<std::string>& numbers, Number_Layout layout,
                                    const std::vector<Card_Excerpt_State>& excerpts) {
  std::vector<std::string> lines;
  lines.emplace_back(Card_Title);
  lines.emplace_back();
  for (std::string& line : Number_Lines(numbers, layout)) lines.push_back(std::move(line));
  for (const Card_Excerpt_State& excerpt : excerpts) {
    lines.emplace_back();
    for (const auto& unit : excerpt.units) {
      for (const std::string& line : unit) lines.push_back(Trim_End(line));
    }
    if (excerpt.shortened) {
      lines.push_back(" (More steps: firstaid --show " + excerpt.index_line + ")");
    }
  }
  return lines;
}

std::size_t Card_Size(const std::vector<std::string>& numbers, Number_Layout layout,
                      const std::vector<Card_Excerpt_State>& excerpts) {
  return Build_Card(numbers, layout, excerpts).size();
}

}  // namespace

Charset Locale_Charset() {
  return pc::Locale_Names_Utf8() ? Charset::Utf8 : Charset::Ascii;
}

std::string For_Terminal(std::string_view cp437, Charset charset) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (charset == Charset::Utf8) {
      pc::Append_Utf8(out, pc::Cp437_Glyph(code));
    } else {
      out += pc::Cp437_Ascii(code);
    }
  }
  return out;
}

std::string For_Printer(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    const bool plain = (code >= 32 && code <= 126) || (code >= 128 && code <= 254);
    out += plain ? c : pc::Cp437_Ascii(code);
  }
  return out;
}

std::string Typed_To_Cp437(std::string_view typed, Charset charset) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(typed.data());
  for (std::size_t i = 0; i < typed.size();) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out += lead >= 32 && lead != 127 ? static_cast<char>(lead) : '?';
      ++i;
      continue;
    }
    if (charset == Charset::Ascii) {
      out += '?';
      ++i;
      continue;
    }
    const pc::Utf8_Read read = pc::Read_Utf8(bytes + i, typed.size() - i, true);
    i += std::max<std::size_t>(read.used, 1);
    const int code =
        read.character < 0 ? -1 : pc::Cp437_From_Unicode(static_cast<char32_t>(read.character));
    out += code >= 32 ? static_cast<char>(code) : '?';
  }
  return out;
}

std::vector<std::string> Procedure_Text(const std::vector<std::string>& numbers,
                                        const std::vector<std::string>& steps) {
  std::vector<std::string> lines;
  lines.emplace_back(Numbers_Heading);
  for (const std::string& shown : numbers) lines.push_back(Trim_End("  " + shown));
  if (numbers.empty()) lines.emplace_back(No_Numbers);
  lines.emplace_back();
  for (const std::string& line : steps) lines.push_back(Trim_End(line));
  return lines;
}

std::vector<std::string> Card_Excerpt(const std::vector<std::string>& steps) {
  const bool numbered = std::any_of(steps.begin(), steps.end(),
                                    [](const std::string& line) { return Numbered_Step(line); });
  std::vector<std::string> excerpt;
  bool seen = false;  // a numbered step, or without any, a line of text
  for (const std::string& line : steps) {
    if (Blank(line)) {
      if (seen) break;
      continue;
    }
    if (numbered ? Numbered_Step(line) : true) seen = true;
    excerpt.push_back(line);
  }
  return excerpt;
}

std::vector<std::string> Card_Text(const std::vector<std::string>& numbers,
                                   const std::vector<Card_Part>& parts) {
  std::vector<Card_Excerpt_State> excerpts;
  for (const Card_Part& part : parts) {
    excerpts.push_back({part.index_line, Split_Units(Card_Excerpt(part.steps)), false});
  }
  const auto fits = [&](Number_Layout layout) {
    return Card_Size(numbers, layout, excerpts) <= static_cast<std::size_t>(Page_Lines);
  };
  for (const Number_Layout layout : {Number_Layout::Large_Spaced, Number_Layout::Large}) {
    if (fits(layout)) return Build_Card(numbers, layout, excerpts);
  }
  // The numbers two a line; then steps come off the end of the longest
  // excerpt, one whole step at a time, never its first line.
  while (!fits(Number_Layout::Pairs)) {
    Card_Excerpt_State* longest = nullptr;
    std::size_t most = 0;
    for (Card_Excerpt_State& excerpt : excerpts) {
      std::size_t size = 0;
      for (const auto& unit : excerpt.units) size += unit.size();
      if (excerpt.units.size() > 1 && size > most) {
        most = size;
        longest = &excerpt;
      }
    }
    if (longest == nullptr) break;
    longest->units.pop_back();
    longest->shortened = true;
  }
  std::vector<std::string> card = Build_Card(numbers, Number_Layout::Pairs, excerpts);
  if (card.size() > static_cast<std::size_t>(Page_Lines)) card.resize(Page_Lines);
  return card;
}

std::string Printer_Pages(const std::vector<std::string>& lines) {
  std::string out;
  std::size_t next = 0;
  while (next < lines.size()) {
    const std::size_t left = lines.size() - next;
    std::size_t length = std::min(left, static_cast<std::size_t>(Page_Lines));
    if (length < left) {
      // The page ends at its last blank line of the second half, if any,
      // so that a paragraph stays on one page.
      for (std::size_t k = length; k > static_cast<std::size_t>(Earliest_Break); --k) {
        if (Blank(lines[next + k - 1])) {
          length = k;
          break;
        }
      }
    }
    for (std::size_t k = 0; k < length; ++k) {
      out += For_Printer(lines[next + k]);
      out += "\r\n";
    }
    out += '\f';
    next += length;
    while (next < lines.size() && Blank(lines[next])) ++next;
  }
  if (out.empty()) out += '\f';
  return out;
}

}  // namespace fa

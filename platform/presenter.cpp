// The presenter: compares the cell screen with what the terminal was last
// sent and writes only the difference, choosing the cheapest cursor moves and
// sending colour changes as deltas.
#include "platform/presenter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/pc.hpp"

namespace pc {
namespace {

constexpr int Cells = Screen_Columns * Screen_Lines;
constexpr int Last_Column = Screen_Columns - 1;
constexpr int Last_Row = Screen_Lines - 1;

// The terminal's numbered colours put red and blue the other way round.
constexpr std::array<int, 8> Terminal_Colour = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's sixteen text colours as 24-bit values.
constexpr std::array<std::uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Pen bits on a terminal without colour.
constexpr int Mono_Bold = 1;
constexpr int Mono_Underline = 2;
constexpr int Mono_Reverse = 4;
constexpr int Mono_Blink = 8;

constexpr int Glyph_Bits = 24;
// Pens are attribute bytes, or the mono bits below them.
constexpr int Pen_Count = 256;
constexpr std::uint32_t Glyph_Mask = (1u << Glyph_Bits) - 1;

// The cursor shapes the terminal is told about.
constexpr int Shape_Underline = 0;
constexpr int Shape_Block = 1;

int Pen_Of(std::uint32_t look) {
  return static_cast<int>(look >> Glyph_Bits);
}
char32_t Glyph_Of(std::uint32_t look) {
  return look & Glyph_Mask;
}

// The SGR parameter of a foreground colour (0-15) or a background colour
// (0-7) on a terminal of these colours.
void Put_Colour(Short_Text& text, Terminal_Caps::Colors colors, bool background, int colour) {
  if (colors == Terminal_Caps::Colors::True_Color) {
    const std::uint32_t rgb = Palette[static_cast<std::size_t>(colour)];
    text.Put(background ? "48;2;" : "38;2;");
    text.Put_Number(static_cast<int>((rgb >> 16) & 0xFF));
    text.Put(';');
    text.Put_Number(static_cast<int>((rgb >> 8) & 0xFF));
    text.Put(';');
    text.Put_Number(static_cast<int>(rgb & 0xFF));
    return;
  }
  // Eight colours show a light foreground as the base colour in bold.
  if (background) {
    text.Put('4');
  } else {
    text.Put(colors == Terminal_Caps::Colors::Sixteen && colour >= 8 ? '9' : '3');
  }
  text.Put(static_cast<char>('0' + Terminal_Colour[static_cast<std::size_t>(colour & 7)]));
}

// The monochrome attributes in the order their parameters are sent.
struct Mono_Attribute {
  int bit;
  const char* on;
  const char* off;
};
constexpr std::array<Mono_Attribute, 4> Mono_Attributes = {{{Mono_Bold, "1", "22"},
                                                            {Mono_Underline, "4", "24"},
                                                            {Mono_Reverse, "7", "27"},
                                                            {Mono_Blink, "5", "25"}}};

// The bytes that show a glyph: its UTF-8 encoding (surrogates and values
// past Unicode as the replacement character), or the one byte it is.
struct Glyph_Text {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

Glyph_Text Spell_Glyph(char32_t glyph, bool utf8) {
  Glyph_Text text;
  auto put = [&text](std::uint32_t byte) { text.bytes[text.size++] = static_cast<char>(byte); };
  if (!utf8 || glyph < 0x80) {
    put(glyph & 0xFF);
    return text;
  }
  if ((glyph >= 0xD800 && glyph <= 0xDFFF) || glyph > 0x10FFFF) glyph = 0xFFFD;
  if (glyph < 0x800) {
    put(0xC0 | (glyph >> 6));
  } else if (glyph < 0x10000) {
    put(0xE0 | (glyph >> 12));
    put(0x80 | ((glyph >> 6) & 0x3F));
  } else {
    put(0xF0 | (glyph >> 18));
    put(0x80 | ((glyph >> 12) & 0x3F));
    put(0x80 | ((glyph >> 6) & 0x3F));
  }
  put(0x80 | (glyph & 0x3F));
  return text;
}

int Utf8_Length(char32_t c) {
  return 1 + static_cast<int>(c >= 0x80) + static_cast<int>(c >= 0x800) +
         static_cast<int>(c >= 0x10000);
}

int Digits(int n) {
  int d = 1 + static_cast<int>(n >= 10) + static_cast<int>(n >= 100);
  for (n /= 1000; n > 0; n /= 10) ++d;
  return d;
}

// CSI n X, CSI n b and the cursor moves by n, the count left out where it
// is 1.
int Counted_Cost(int count) {
  if (count < 100) return 3 + static_cast<int>(count > 1) + static_cast<int>(count >= 10);
  return 3 + Digits(count);
}

// Counted_Cost of the counts within a row.
constexpr std::array<int, Screen_Columns + 1> Row_Counted = [] {
  std::array<int, Screen_Columns + 1> bytes{};
  for (int count = 0; count <= Screen_Columns; ++count) {
    bytes[static_cast<std::size_t>(count)] = 3 + (count > 1 ? 1 : 0) + (count >= 10 ? 1 : 0);
  }
  return bytes;
}();

void Add_Counted(Output& out, int count, char final_byte) {
  out.Put("\x1b[");
  if (count > 1) out.Put_Number(count);
  out.Put(final_byte);
}

// The decimal digits of a value that is not negative, to anything with Put.
template <typename Text>
void Put_Digits(Text& text, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) text.Put(digits[--count]);
}

}  // namespace

void Output::Put_Number(int value) {
  Put_Digits(*this, value);
}

void Short_Text::Put_Number(int value) {
  Put_Digits(*this, value);
}

Presenter::Presenter(Terminal_Caps caps) : caps_(caps), shown_(Cells, 0), next_(Cells, 0) {
  if (caps_.colors != Terminal_Caps::Colors::None) {
    for (int colour = 0; colour < 16; ++colour) {
      Short_Text fore;
      Put_Colour(fore, caps_.colors, false, colour);
      fore_bytes_[static_cast<std::size_t>(colour)] = static_cast<int>(fore.size);
    }
    for (int colour = 0; colour < 8; ++colour) {
      Short_Text back;
      Put_Colour(back, caps_.colors, true, colour);
      back_bytes_[static_cast<std::size_t>(colour)] = static_cast<int>(back.size);
    }
  }
  // A monochrome pen erases only plain; eight colours lose bold and blink,
  // the others blink.
  switch (caps_.colors) {
    case Terminal_Caps::Colors::None: erase_mask_ = 0xFF; break;
    case Terminal_Caps::Colors::Eight: erase_mask_ = 0x88; break;
    default: erase_mask_ = 0x80; break;
  }
  for (int code = 0; code < 256; ++code) {
    const auto character = static_cast<std::uint8_t>(code);
    glyphs_[character] =
        caps_.utf8 ? Cp437_Glyph(character) : static_cast<char32_t>(Cp437_Ascii(character));
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    int pen = attribute;
    bool shows = true;
    if (caps_.colors == Terminal_Caps::Colors::None) {
      // A monochrome adapter's reading of the attribute byte.
      const int fore = attribute & 0x0F;
      const int back = (attribute >> 4) & 0x07;
      pen = 0;
      if (fore == 0 && back == 0) {
        shows = false;  // black on black: nothing shows
      } else {
        if (fore & 0x08) pen |= Mono_Bold;
        if (back == 7 && (fore & 0x07) == 0) {
          pen |= Mono_Reverse;
        } else if ((fore & 0x07) == 1) {
          pen |= Mono_Underline;
        }
        if (attribute & 0x80) pen |= Mono_Blink;
      }
    }
    const auto a = static_cast<std::size_t>(attribute);
    glyph_masks_[a] = shows ? Glyph_Mask : 0;
    attribute_looks_[a] = (static_cast<std::uint32_t>(pen) << Glyph_Bits) | (shows ? 0 : U' ');
  }
}

void Presenter::Invalidate() {
  valid_ = false;
  pen_ = -1;
  cursor_column_ = -1;
  cursor_row_ = -1;
  cursor_shape_ = -1;
  cursor_visible_ = -1;
  surround_pen_ = -1;
}

std::uint32_t Presenter::Look(std::uint8_t character, std::uint8_t attribute) const {
  return (glyphs_[character] & glyph_masks_[attribute]) | attribute_looks_[attribute];
}

void Presenter::Pen_Change(int from, int to, std::string& out) const {
  if (from == to) return;
  Short_Text text;
  Spell_Pen_Change(from, to, text);
  out.append(text.bytes.data(), text.size);
}

namespace {

// CHA to the terminal column (0-based), or a carriage return to the first.
int Column_Bytes(int to) {
  return to == 0 ? 1 : 3 + Digits(to + 1);
}

void Add_Column(Output& out, int to) {
  if (to == 0) {
    out.Put('\r');
    return;
  }
  out.Put("\x1b[");
  out.Put_Number(to + 1);
  out.Put('G');
}

}  // namespace

// The shortest sequence that takes the cursor from from_column, from_row
// (-1 where unknown) to column, row (all 0-based, in the view), of those
// tried in turn: the first of equal length is kept.
Presenter::Cursor_Move Presenter::Plan_Move(int from_column, int from_row, int column,
                                            int row) const {
  const bool row_known = from_row >= 0;
  const bool column_known = row_known && from_column >= 0;
  if (column_known && row == from_row && column == from_column) return {};
  // Absolute positions count from the view's origin on the terminal.
  const int terminal_row = row + origin_row_;
  const int terminal_column = column + origin_column_;
  Cursor_Move best{Cursor_Move::Kind::Position, 0,
                   3 + (terminal_row > 0 ? Digits(terminal_row + 1) : 0) +
                       (terminal_column > 0 ? 1 + Digits(terminal_column + 1) : 0)};
  auto consider = [&best](Cursor_Move::Kind kind, int count, int bytes) {
    if (bytes < best.bytes) best = {kind, count, bytes};
  };
  using Kind = Cursor_Move::Kind;
  if (row_known && row == from_row) {
    consider(Kind::Column, terminal_column, Column_Bytes(terminal_column));
    if (column_known) {
      if (column == from_column - 1) consider(Kind::Backspace, 1, 1);
      if (column > from_column) {
        consider(Kind::Right, column - from_column, Counted_Cost(column - from_column));
      }
      if (column < from_column) {
        consider(Kind::Left, from_column - column, Counted_Cost(from_column - column));
      }
    }
  }
  if (row_known && row == from_row + 1) {
    // CR LF ends in the first column whether or not the tty adds a CR of
    // its own to the LF.
    if (terminal_column == 0) {
      consider(Kind::Next_Line, 0, 2);
    } else if (Counted_Cost(terminal_column) < Column_Bytes(terminal_column)) {
      consider(Kind::Next_Line_Right, terminal_column, 2 + Counted_Cost(terminal_column));
    } else {
      consider(Kind::Next_Line_Column, terminal_column, 2 + Column_Bytes(terminal_column));
    }
  }
  if (column_known && column == from_column && row == from_row + 1) {
    // Output processing is off on the host's terminal: a line feed goes
    // straight down.
    consider(Kind::Line_Feed, 1, 1);
  }
  if (column_known && column == from_column && row != from_row) {
    if (row > from_row) {
      consider(Kind::Down, row - from_row, Counted_Cost(row - from_row));
    } else {
      consider(Kind::Up, from_row - row, Counted_Cost(from_row - row));
    }
  }
  return best;
}

// The shortest sequence that takes the terminal's cursor to column, row
// (0-based) from where it is.
void Presenter::Move(int column, int row, Output& out) {
  const Cursor_Move move = Plan_Move(cursor_column_, cursor_row_, column, row);
  using Kind = Cursor_Move::Kind;
  switch (move.kind) {
    case Kind::None: return;
    case Kind::Position: {
      const int terminal_row = row + origin_row_;
      const int terminal_column = column + origin_column_;
      out.Put("\x1b[");
      if (terminal_row > 0) out.Put_Number(terminal_row + 1);
      if (terminal_column > 0) {
        out.Put(';');
        out.Put_Number(terminal_column + 1);
      }
      out.Put('H');
      break;
    }
    case Kind::Column: Add_Column(out, move.count); break;
    case Kind::Backspace: out.Put('\b'); break;
    case Kind::Right: Add_Counted(out, move.count, 'C'); break;
    case Kind::Left: Add_Counted(out, move.count, 'D'); break;
    case Kind::Next_Line: out.Put("\r\n"); break;
    case Kind::Next_Line_Right:
      out.Put("\r\n");
      Add_Counted(out, move.count, 'C');
      break;
    case Kind::Next_Line_Column:
      out.Put("\r\n");
      Add_Column(out, move.count);
      break;
    case Kind::Line_Feed: out.Put('\n'); break;
    case Kind::Down: Add_Counted(out, move.count, 'B'); break;
    case Kind::Up: Add_Counted(out, move.count, 'A'); break;
  }
  cursor_column_ = column;
  cursor_row_ = row;
}

void Presenter::Render_Lines(const std::uint8_t* video, int rows, std::string& out) const {
  for (int row = 0; row < rows && row < Screen_Lines; ++row) {
    int pen = -1;
    for (int column = 0; column < Screen_Columns; ++column) {
      const int index = row * Screen_Columns + column;
      const std::uint32_t look = Look(video[2 * index], video[2 * index + 1]);
      Pen_Change(pen, Pen_Of(look), out);
      pen = Pen_Of(look);
      Append_Glyph(look, out);
    }
    out += "\x1b[0m\r\n";
  }
}

void Presenter::Append_Glyph(std::uint32_t look, std::string& out) const {
  const char32_t glyph = Glyph_Of(look);
  if (caps_.utf8 && glyph >= 0x80) {
    Append_Utf8(out, glyph);
  } else {
    out += static_cast<char>(glyph);
  }
}

// Writes the cell and then copies more of it after it, repeated where that
// is shorter.
void Presenter::Write_Cell(std::uint32_t look, int copies, Output& out) {
  const char32_t glyph = Glyph_Of(look);
  const Glyph_Text text = Spell_Glyph(glyph, caps_.utf8);
  const std::string_view spelled(text.bytes.data(), text.size);
  out.Put(spelled);
  const int bytes = Glyph_Cost(look);
  if (Repeat_Cost(bytes, copies - 1) < bytes * (copies - 1)) {
    Add_Counted(out, copies - 1, 'b');
  } else {
    for (int k = 1; k < copies; ++k) out.Put(spelled);
  }
}

// Whether cells erased while pen is set look exactly as blanks of that pen:
// an erase gives them the pen's colours but none of its attributes.
bool Presenter::Erasable(int pen) const {
  return (pen & erase_mask_) == 0;
}

// A repaint on a terminal that erases in the current background colour
// starts by clearing the screen in the pen of the commonest blank; false
// where the terminal cannot, and shown_ is then not touched.
bool Presenter::Clear_In_Colour(Output& out) {
  if (!caps_.bce) return false;
  // Counted in four tallies, so that the counts of one pen, which most
  // cells share, do not wait on each other.
  std::array<std::array<std::uint16_t, Pen_Count>, 4> tallies{};
  const int cells = view_rows_ * Screen_Columns;
  for (int i = 0; i < cells; ++i) {
    const std::uint32_t look = next_[static_cast<std::size_t>(i)];
    tallies[static_cast<std::size_t>(i & 3)][Pen_Of(look)] +=
        static_cast<std::uint16_t>(Glyph_Of(look) == U' ');
  }
  std::array<int, Pen_Count> blanks{};
  for (std::size_t pen = 0; pen < blanks.size(); ++pen) {
    blanks[pen] = tallies[0][pen] + tallies[1][pen] + tallies[2][pen] + tallies[3][pen];
  }
  // Pen 0 is erasable on every terminal.
  int best = 0;
  for (int pen = 1; pen < Pen_Count; ++pen) {
    if (Erasable(pen) &&
        blanks[static_cast<std::size_t>(pen)] > blanks[static_cast<std::size_t>(best)])
      best = pen;
  }
  // Without a blank to clear to, the clear still wipes what lies outside
  // the cells; every cell is then drawn over it.
  Set_Pen(best, out);
  out.Put("\x1b[2J");
  const std::uint32_t blank = (static_cast<std::uint32_t>(best) << Glyph_Bits) | U' ';
  std::fill(shown_.begin(), shown_.end(), blank);
  return true;
}

// The lengths of the two ways Pen_Change(from, to) may take the pen there:
// the parameters that change, with their separators, and a reset ("0" and
// the pen's parameters); counted without spelling them.
Presenter::Pen_Lengths Presenter::Measure_Pen_Change(int from, int to) const {
  Pen_Lengths lengths;
  lengths.reset = 1;  // "0"
  int changes = 0;
  auto change = [&lengths, &changes](bool changed, int bytes) {
    lengths.delta += changed ? bytes : 0;
    changes += changed ? 1 : 0;
  };
  if (caps_.colors == Terminal_Caps::Colors::None) {
    for (const Mono_Attribute& a : Mono_Attributes) {
      const bool on = (to & a.bit) != 0;
      lengths.reset += on ? 2 : 0;  // ";" and one character
      change(((from ^ to) & a.bit) != 0, on ? 1 : 2);
    }
  } else {
    const int fore = to & 0x0F;
    const int back = (to >> 4) & 0x07;
    const bool blink = (to & 0x80) != 0;
    const int fore_bytes = fore_bytes_[static_cast<std::size_t>(fore)];
    const int back_bytes = back_bytes_[static_cast<std::size_t>(back)];
    const int old_fore = from & 0x0F;
    if (caps_.colors == Terminal_Caps::Colors::Eight) {
      lengths.reset += fore >= 8 ? 2 : 0;  // ";1"
      change((old_fore >= 8) != (fore >= 8), fore >= 8 ? 1 : 2);
      change((old_fore & 7) != (fore & 7), fore_bytes);
    } else {
      change(old_fore != fore, fore_bytes);
    }
    lengths.reset += 1 + fore_bytes + 1 + back_bytes + (blink ? 2 : 0);
    change(((from >> 4) & 0x07) != back, back_bytes);
    change(((from & 0x80) != 0) != blink, blink ? 1 : 2);
  }
  lengths.delta += changes > 0 ? changes - 1 : 0;
  return lengths;
}

// The SGR sequence from pen from (-1: unknown) to another pen to: the
// parameters that change where the pen is known and they are no longer
// than a reset, else a reset.
void Presenter::Spell_Pen_Change(int from, int to, Short_Text& text) const {
  const Pen_Lengths lengths = Measure_Pen_Change(from, to);
  const bool changes_only = from >= 0 && lengths.delta <= lengths.reset;
  text.Put("\x1b[");
  bool first = true;
  auto separate = [&text, &first] {
    if (!first) text.Put(';');
    first = false;
  };
  if (!changes_only) {
    text.Put('0');
    first = false;
  }
  if (caps_.colors == Terminal_Caps::Colors::None) {
    for (const Mono_Attribute& a : Mono_Attributes) {
      const bool on = (to & a.bit) != 0;
      if (changes_only ? ((from ^ to) & a.bit) != 0 : on) {
        separate();
        text.Put(on ? a.on : a.off);
      }
    }
  } else {
    const int fore = to & 0x0F;
    const int back = (to >> 4) & 0x07;
    const bool blink = (to & 0x80) != 0;
    const int old_fore = from & 0x0F;
    const bool bold_light = caps_.colors == Terminal_Caps::Colors::Eight;
    if (changes_only ? bold_light && (old_fore >= 8) != (fore >= 8) : bold_light && fore >= 8) {
      separate();
      text.Put(fore >= 8 ? "1" : "22");
    }
    const bool fore_changed = bold_light ? (old_fore & 7) != (fore & 7) : old_fore != fore;
    if (!changes_only || fore_changed) {
      separate();
      Put_Colour(text, caps_.colors, false, fore);
    }
    if (!changes_only || ((from >> 4) & 0x07) != back) {
      separate();
      Put_Colour(text, caps_.colors, true, back);
    }
    if (changes_only ? ((from & 0x80) != 0) != blink : blink) {
      separate();
      text.Put(blink ? "5" : "25");
    }
  }
  text.Put('m');
}

int Presenter::Pen_Cost(int from, int to) const {
  if (from == to) return 0;
  const Pen_Lengths lengths = Measure_Pen_Change(from, to);
  // CSI, the parameters, the final byte.
  return 3 + (from >= 0 && lengths.delta <= lengths.reset ? lengths.delta : lengths.reset);
}

void Presenter::Set_Pen(int pen, Output& out) {
  if (pen == pen_) return;
  // The pen changes sent are kept, by a hash of the two pens, for the
  // next time the same change is sent.
  const int key = (pen_ + 1) << 8 | pen;
  Spelled_Pen& kept =
      spelled_pens_[(static_cast<std::uint32_t>(key) * 0x9E3779B1u) >> (32 - Spelled_Pen_Bits)];
  if (kept.key != key) {
    kept.key = key;
    kept.text.size = 0;
    Spell_Pen_Change(pen_, pen, kept.text);
  }
  out.Put(std::string_view(kept.text.bytes.data(), kept.text.size));
  pen_ = pen;
}

// Move as if the cursor were at from_column, from_row.
int Presenter::Move_Cost(int from_column, int from_row, int column, int row) const {
  if (from_row < 0 || from_row != row) return Plan_Move(from_column, from_row, column, row).bytes;
  // Along the row Plan_Move's choice is CHA (or CR), BS, CUF or CUB: a CUP
  // always spells the column as CHA does and more besides.
  if (from_column == column) return 0;
  int bytes = Column_Bytes(column + origin_column_);
  if (from_column >= 0) {
    if (column == from_column - 1) return 1;  // BS; nothing is shorter
    bytes = std::min(
        bytes, Counted_Cost(column > from_column ? column - from_column : from_column - column));
  }
  return bytes;
}

int Presenter::Glyph_Cost(std::uint32_t look) const {
  return caps_.utf8 ? static_cast<int>(Utf8_Length(Glyph_Of(look))) : 1;
}

// Bytes for count more copies of the cell just written, whose glyph takes
// glyph_bytes: written out, or repeated where the terminal can and that is
// shorter.
int Presenter::Repeat_Cost(int glyph_bytes, int count) const {
  count = std::max(count, 0);  // a REP costs more than nothing
  const int written = glyph_bytes * count;
  return caps_.rep ? std::min(written, Counted_Cost(count)) : written;
}
// Sends the changed cells of one row. The row is covered by segments, each
// a cursor move to a changed cell and then every cell from there to a later
// changed one, the unchanged ones between included. Within a segment each
// run of equal cells is written, or written once and repeated; the last run
// may instead be erased, where it is a blank the terminal erases to. The
// segments are chosen for the fewest bytes over the row (shortest path over
// the ends of segments, each with the cursor after it).
void Presenter::Encode_Row(int row, bool repaint, Output& out) {
  const auto base = static_cast<std::size_t>(row * Screen_Columns);
  const std::uint32_t* looks = &next_[base];
  std::uint32_t* shown = &shown_[base];
  if (!repaint && std::equal(looks, looks + Screen_Columns, shown)) return;
  std::array<int, Screen_Columns + 1> next_changed;  // first changed column from here
  next_changed[Screen_Columns] = Screen_Columns;
  int last_changed = -1;
  for (int column = Last_Column; column >= 0; --column) {
    const bool changed = repaint || looks[column] != shown[column];
    next_changed[column] = changed ? column : next_changed[column + 1];
    last_changed = changed && last_changed < 0 ? column : last_changed;
  }
  const int first_changed = next_changed[0];
  if (first_changed == Screen_Columns) return;
  const int limit = last_changed + 1;
  const bool rep = caps_.rep;
  const bool can_erase = caps_.ech && caps_.bce;
  const bool utf8 = caps_.utf8;
  auto glyph_bytes = [utf8](std::uint32_t look) { return utf8 ? Utf8_Length(Glyph_Of(look)) : 1; };
  // Repeat_Cost, for count copies within the row.
  auto repeat_cost = [rep](int bytes, int count) {
    const int written = bytes * count;
    return rep ? std::min(written, Row_Counted[static_cast<std::size_t>(count)]) : written;
  };
  // Rewriting more unchanged cells than this in one gap never beats a
  // cursor move: a segment does not reach across a longer one.
  constexpr int Longest_Gap = 32;

  // The cells from the first changed one to the last, in runs of equal
  // looks. For each run, by its first column: the bytes of writing every
  // run before it from the first changed cell's on, of the change into its
  // pen from the cell before it (the first run's change depends on the
  // segment), and of its glyph. For each cell, its run's first column. For
  // each changed cell: what follows it (a changed cell of its own look, of
  // another, or neither); whether an erase may end there; and the next
  // changed cell a segment through it goes on to, -1 where it must end
  // there. A segment ends at any changed cell from its start on, and
  // reaches no further than a changed cell followed by a changed one of
  // another look (going on costs the same as starting a segment from the
  // state reached there), nor across a gap of more than Longest_Gap cells.
  // Cells after the last changed one end no segment, so none goes there.
  enum Follower : std::uint8_t { Unchanged, Same, Other };
  struct Cell {
    std::int16_t runs_before;  // by a run's first column
    std::int16_t pen_into;     // by a run's first column
    std::int8_t bytes;         // by a run's first column
    std::int8_t run_end;       // by a run's first column: the column after it
    std::int8_t run;
    std::int8_t next;
    Follower follower;
    bool ends_erase;
  };
  std::array<Cell, Screen_Columns + 1> cells;
  {
    // The run being gone through: its first column, and its cells' bytes
    // and pen change.
    int start = first_changed;
    int before = 0;
    int pen_into = 0;
    int bytes = glyph_bytes(looks[first_changed]);
    cells[static_cast<std::size_t>(start)].runs_before = 0;
    cells[static_cast<std::size_t>(start)].pen_into = 0;
    cells[static_cast<std::size_t>(start)].bytes = static_cast<std::int8_t>(bytes);
    // A blank an erase leaves: the glyph a blank, none of the pen's bits
    // that an erase does not give (Erasable).
    const std::uint32_t erase_bits = Glyph_Mask | static_cast<std::uint32_t>(erase_mask_ & 0xFF)
                                                      << Glyph_Bits;
    for (int column = first_changed; column < limit; ++column) {
      const std::uint32_t look = looks[column];
      Cell& cell = cells[static_cast<std::size_t>(column)];
      if (column > first_changed && look != looks[column - 1]) {
        before += pen_into + bytes + repeat_cost(bytes, column - start - 1);
        cells[static_cast<std::size_t>(start)].run_end = static_cast<std::int8_t>(column);
        start = column;
        pen_into = Pen_Cost(Pen_Of(looks[column - 1]), Pen_Of(look));
        bytes = glyph_bytes(look);
        cell.runs_before = static_cast<std::int16_t>(before);
        cell.pen_into = static_cast<std::int16_t>(pen_into);
        cell.bytes = static_cast<std::int8_t>(bytes);
      }
      cell.run = static_cast<std::int8_t>(start);
      const int next = next_changed[column + 1];
      const bool adjacent = next == column + 1 && column < Last_Column;
      const bool same_follows = adjacent && looks[column + 1] == look;
      cell.follower = adjacent ? (same_follows ? Same : Other) : Unchanged;
      // A state inside a run of equal changed cells is never worth going
      // on from: the state its segment came from reaches every cell after
      // it, in one run, for no more bytes and earlier, so that one is kept
      // on a tie. That holds for the cursor after writes; after an erase,
      // whose cursor must come back to the next cell, it holds where runs
      // are repeated. Such states are not made.
      cell.ends_erase = can_erase && (look & erase_bits) == U' ' && (!same_follows || !rep);
      const bool goes_on =
          next < Screen_Columns && next - column - 1 <= Longest_Gap && (!adjacent || same_follows);
      cell.next = static_cast<std::int8_t>(goes_on ? next : -1);
    }
    cells[static_cast<std::size_t>(start)].run_end = static_cast<std::int8_t>(limit);
    cells[static_cast<std::size_t>(limit)].runs_before = static_cast<std::int16_t>(before);
  }
  // The bytes of the runs from the first changed cell's on up to column, a
  // changed cell, its own run written up to it, or erased.
  auto written_to = [&cells, &repeat_cost](int column) {
    const Cell& run = cells[static_cast<std::size_t>(cells[static_cast<std::size_t>(column)].run)];
    return run.runs_before + run.pen_into + run.bytes +
           repeat_cost(run.bytes, column - cells[static_cast<std::size_t>(column)].run);
  };
  auto erased_to = [&cells](int column) {
    const int start = cells[static_cast<std::size_t>(column)].run;
    const Cell& run = cells[static_cast<std::size_t>(start)];
    return run.runs_before + run.pen_into +
           Row_Counted[static_cast<std::size_t>(column - start + 1)];
  };
  // Where a segment that starts at a changed cell can only end: the last
  // changed cell of its look from there, followed by a changed cell of
  // another look, no erase ending on the way; -1 where it is not so.
  auto only_end = [&cells](int column) {
    for (;; ++column) {
      const Cell& cell = cells[static_cast<std::size_t>(column)];
      if (cell.ends_erase) return -1;
      if (cell.follower != Same) return cell.follower == Other ? column : -1;
    }
  };

  // State 0: the cursor and pen as the row is entered. State 1 + 2 (e - 1)
  // + k: the cells up to column e covered, the last segment ending in
  // writes (k 0: the cursor after them) or an erase (k 1: the cursor at the
  // erase's first cell); the pen is that of the cell before e. Only changed
  // cells end segments, so only their states are made. A state is held in
  // one word: its cost above 32 bits; below, the state before its last
  // segment, the cursor's column + 1 (0 unknown) and whether it erased.
  constexpr int State_Count = 1 + 2 * Screen_Columns;
  constexpr std::uint64_t Unreached = ~std::uint64_t{0};
  constexpr std::uint64_t Cost_Bits = ~std::uint64_t{0} << 32;
  auto pack = [](int cost, int column, int from, bool erase) {
    return static_cast<std::uint64_t>(cost) << 32 | static_cast<std::uint64_t>(from) |
           static_cast<std::uint64_t>(column + 1) << 8 | (erase ? std::uint64_t{1} << 16 : 0);
  };
  auto cost_of = [](std::uint64_t state) { return static_cast<int>(state >> 32); };
  auto from_of = [](std::uint64_t state) { return static_cast<int>(state & 0xFF); };
  auto column_of = [](std::uint64_t state) { return static_cast<int>((state >> 8) & 0xFF) - 1; };
  auto erase_of = [](std::uint64_t state) { return ((state >> 16) & 1) != 0; };
  std::array<std::uint64_t, State_Count> states;
  states[0] = pack(0, cursor_column_, 0, false);
  std::fill(states.begin() + 1 + 2 * first_changed, states.end(), Unreached);
  // Which states are reached, a bit each, for the search to visit in turn.
  std::array<std::uint64_t, (State_Count + 63) / 64> reached{};
  reached[0] = 1;
  // Kept: the first of the cheapest paths found.
  auto relax = [&states, &reached, &pack](int index, int cost, int column, int from, bool erase) {
    std::uint64_t& s = states[static_cast<std::size_t>(index)];
    const std::uint64_t candidate = pack(cost, column, from, erase);
    s = candidate < (s & Cost_Bits) ? candidate : s;
    reached[static_cast<std::size_t>(index >> 6)] |= std::uint64_t{1} << (index & 63);
  };
  // The next reached state after index; State_Count when none.
  auto next_reached = [&reached](int index) {
    for (int word = (index + 1) >> 6; word < static_cast<int>(reached.size()); ++word) {
      std::uint64_t bits = reached[static_cast<std::size_t>(word)];
      if (word == (index + 1) >> 6) bits &= ~std::uint64_t{0} << ((index + 1) & 63);
      if (bits != 0) return word * 64 + std::countr_zero(bits);
    }
    return State_Count;
  };

  int final_state = -1;
  // The search from one state, in their order.
  auto search_from = [&](int index) __attribute__((always_inline)) {
    const std::uint64_t s = states[static_cast<std::size_t>(index)];
    const int end = (index + 1) / 2;
    const int start = next_changed[end];
    if (start == Screen_Columns) {
      if (final_state < 0 || cost_of(s) < cost_of(states[static_cast<std::size_t>(final_state)])) {
        final_state = index;
      }
      return;
    }
    // Straight on from writes, where the segment can only end at its run's
    // end: the state there comes from this one alone, and so on along the
    // row; only the last of them is made, with the segments between as one.
    if ((index & 1) != 0 && start == end &&
        states[static_cast<std::size_t>(index + 1)] == Unreached) {
      int cost = cost_of(s);
      int at = start;
      for (int last = only_end(at); last >= 0; last = only_end(at)) {
        // The change into the run's pen is that from the cell before.
        cost += written_to(last) - cells[static_cast<std::size_t>(at)].runs_before;
        at = last + 1;
      }
      if (at != start) {
        relax(1 + 2 * (at - 1), cost, at, index, false);
        return;
      }
    }
    // The move to the segment's start, and the pen change into its first
    // run from the pen the terminal has after the state.
    int done = cost_of(s);
    int first_pen = 0;
    if (index == 0) {
      done += Move_Cost(column_of(s), cursor_row_, start, row);
      first_pen = Pen_Cost(pen_, Pen_Of(looks[start]));
    } else {
      // Along the row and to the right: CUF or CHA (Move_Cost).
      const int from = column_of(s);
      if (from != start) {
        done += std::min(Column_Bytes(start + origin_column_),
                         Row_Counted[static_cast<std::size_t>(start - from)]);
      }
      if (start != end) {
        first_pen = Pen_Cost(Pen_Of(looks[end - 1]), Pen_Of(looks[start]));
      } else if (looks[start] != looks[start - 1]) {
        first_pen = cells[static_cast<std::size_t>(start)].pen_into;  // straight on
      }
    }
    const int first_run_start = cells[static_cast<std::size_t>(start)].run;
    if (first_run_start == start) {
      // Every run from the segment's start on costs what it does from the
      // first changed cell on, but for the change into the first run's pen.
      const Cell& first_run = cells[static_cast<std::size_t>(start)];
      const int offset = done + first_pen - first_run.pen_into - first_run.runs_before;
      for (int column = start; column >= 0;) {
        const Cell& cell = cells[static_cast<std::size_t>(column)];
        if (cell.follower != Same) {
          relax(1 + 2 * column, offset + written_to(column), column < Last_Column ? column + 1 : -1,
                index, false);
        }
        if (cell.ends_erase)
          relax(2 + 2 * column, offset + erased_to(column), cell.run, index, true);
        column = cell.next;
      }
      return;
    }
    // A segment that starts inside a run writes that run from its start;
    // the runs after it cost what they do from the first changed cell on,
    // less the runs up to the first run's end.
    int first_end = start + 1;
    while (first_end < limit && looks[first_end] == looks[start]) ++first_end;
    const int bytes = glyph_bytes(looks[start]);
    const int later = done + first_pen + bytes + repeat_cost(bytes, first_end - start - 1) -
                      cells[static_cast<std::size_t>(first_end)].runs_before;
    for (int column = start; column >= 0;) {
      const Cell& cell = cells[static_cast<std::size_t>(column)];
      const bool in_first = column < first_end;
      if (cell.follower != Same) {
        relax(1 + 2 * column,
              in_first ? done + first_pen + bytes + repeat_cost(bytes, column - start)
                       : later + written_to(column),
              column < Last_Column ? column + 1 : -1, index, false);
      }
      if (cell.ends_erase) {
        relax(2 + 2 * column,
              in_first
                  ? done + first_pen + Row_Counted[static_cast<std::size_t>(column - start + 1)]
                  : later + erased_to(column),
              in_first ? start : cell.run, index, true);
      }
      column = cell.next;
    }
  };
  for (int index = 0; index < State_Count; index = next_reached(index)) search_from(index);

  // The segments, last first, as the path found them.
  struct Segment {
    int start;
    int end;
    bool erase;
  };
  std::array<Segment, Screen_Columns> segments;
  int count = 0;
  for (int index = final_state; index > 0;) {
    const std::uint64_t s = states[static_cast<std::size_t>(index)];
    const int from = from_of(s);
    segments[static_cast<std::size_t>(count++)] = {next_changed[(from + 1) / 2], (index + 1) / 2,
                                                   erase_of(s)};
    index = from;
  }
  while (count > 0) {
    const Segment& segment = segments[static_cast<std::size_t>(--count)];
    if (cursor_row_ != row || cursor_column_ != segment.start) Move(segment.start, row, out);
    int column = segment.start;
    for (;;) {
      const std::uint32_t look = looks[column];
      // The run of equal cells here, within the segment.
      const int run_end =
          cells[static_cast<std::size_t>(cells[static_cast<std::size_t>(column)].run)].run_end;
      const int length = std::min(run_end, segment.end) - column;
      if (Pen_Of(look) != pen_) Set_Pen(Pen_Of(look), out);
      if (segment.erase && column + length == segment.end) {
        Add_Counted(out, length, 'X');
        break;
      }
      const char32_t glyph = Glyph_Of(look);
      if (length == 1 && (glyph < 0x80 || !utf8)) {
        out.Put(static_cast<char>(glyph));
      } else {
        Write_Cell(look, length, out);
      }
      if (column + length == segment.end) break;
      column += length;
    }
    cursor_row_ = row;
    // Past the last column the terminal may hold a pending wrap: the column
    // is then treated as unknown and the next move is an absolute one.
    cursor_column_ = segment.erase ? column : (segment.end <= Last_Column ? segment.end : -1);
  }
  // Every changed cell is sent; the others are as they were.
  std::copy(looks, looks + Screen_Columns, shown);
}

void Presenter::Render(const std::uint8_t* video, int cursor_column, int cursor_row,
                       std::uint16_t cursor_type, std::string& out) {
  const int start_line = cursor_type >> 8;
  const int end_line = cursor_type & 0xFF;
  const bool on_screen = cursor_column >= 0 && cursor_column <= Last_Column && cursor_row >= 0 &&
                         cursor_row <= Last_Row;
  Choose_View(
      video, cursor_row,
      (cursor_type & 0x2000) == 0 && start_line < 0x20 && start_line <= end_line && on_screen);
  const bool colour = caps_.colors != Terminal_Caps::Colors::None;
  for (int view_row = 0; view_row < view_rows_; ++view_row) {
    const std::uint8_t* cell = video + 2 * Screen_Row(view_row) * Screen_Columns;
    std::uint32_t* look = &next_[static_cast<std::size_t>(view_row * Screen_Columns)];
    if (colour) {
      // Look, where the pen is the attribute byte and every glyph shows.
      for (int column = 0; column < Screen_Columns; ++column, cell += 2) {
        look[column] = glyphs_[cell[0]] | static_cast<std::uint32_t>(cell[1]) << Glyph_Bits;
      }
    } else {
      for (int column = 0; column < Screen_Columns; ++column, cell += 2) {
        look[column] = Look(cell[0], cell[1]);
      }
    }
  }
  Output output(out);
  bool repaint = !valid_;
  int cleared_pen = -1;
  if (repaint && Clear_In_Colour(output)) {
    repaint = false;
    cleared_pen = pen_;
  }
  Paint_Surround(video, cleared_pen, output);
  cursor_row = View_Row(cursor_row);
  const bool visible = (cursor_type & 0x2000) == 0 && start_line < 0x20 && start_line <= end_line &&
                       on_screen && cursor_row >= 0;

  if (!visible && cursor_visible_ != 0) {
    output.Put("\x1b[?25l");
    cursor_visible_ = 0;
  }

  for (int row = 0; row < view_rows_; ++row) Encode_Row(row, repaint, output);
  valid_ = true;

  if (visible) Place_Cursor(cursor_column, cursor_row, start_line, end_line, output);
  output.Flush();
}

void Presenter::Place_Cursor(int column, int row, int start_line, int end_line, Output& out) {
  const int shape = start_line * 2 <= end_line ? Shape_Block : Shape_Underline;
  if (shape != cursor_shape_ && (caps_.cursor_shape || caps_.linux_console)) {
    if (caps_.linux_console) {
      out.Put(shape == Shape_Block ? "\x1b[?8c" : "\x1b[?2c");
    } else {
      out.Put(shape == Shape_Block ? "\x1b[2 q" : "\x1b[4 q");
    }
    cursor_shape_ = shape;
  }
  Move(column, row, out);
  if (cursor_visible_ != 1) {
    out.Put("\x1b[?25h");
    cursor_visible_ = 1;
  }
}

}  // namespace pc

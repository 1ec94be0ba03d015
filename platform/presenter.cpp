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

// Appends a number that is not negative, without a temporary string.
void Add_Number(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

// An SGR parameter list built on the stack. The longest a pen change needs,
// a 24-bit reset with blink ("0;38;2;255;255;255;48;2;255;255;255;5"), is 37
// characters; anything past the capacity is dropped, never written.
class Parameter_List {
 public:
  void Add(std::string_view parameter) {
    if (size_ > 0) Put(';');
    for (const char c : parameter) Put(c);
  }
  void Add(const Parameter_List& parameter) { Add(parameter.Text()); }
  // A parameter of one number, or of numbers joined by ';' (true colour).
  void Add_Number(int value) {
    if (size_ > 0) Put(';');
    Put_Number(value);
  }
  void Append_Number(int value) {
    Put(';');
    Put_Number(value);
  }
  std::size_t Size() const { return size_; }
  std::string_view Text() const { return {text_.data(), size_}; }

 private:
  void Put(char c) {
    if (size_ < text_.size()) text_[size_++] = c;
  }
  void Put_Number(int value) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0) Put(digits[--count]);
  }
  std::array<char, 48> text_{};
  std::size_t size_ = 0;
};

// "38;2;r;g;b" or "48;2;r;g;b".
Parameter_List Rgb(int selector, std::uint32_t rgb) {
  Parameter_List text;
  text.Add_Number(selector);
  text.Append_Number(2);
  text.Append_Number(static_cast<int>((rgb >> 16) & 0xFF));
  text.Append_Number(static_cast<int>((rgb >> 8) & 0xFF));
  text.Append_Number(static_cast<int>(rgb & 0xFF));
  return text;
}

Parameter_List Number(int value) {
  Parameter_List text;
  text.Add_Number(value);
  return text;
}

// The parameters of the SGR sequence that takes a terminal of these colours
// from pen from (-1: unknown) to another pen to: the changes alone where
// the pen is known and they are no longer than a reset, else a reset.
Parameter_List Pen_Parameters(Terminal_Caps::Colors colors, int from, int to) {
  Parameter_List delta;
  Parameter_List reset;
  reset.Add("0");
  if (colors == Terminal_Caps::Colors::None) {
    struct Attribute {
      int bit;
      const char* on;
      const char* off;
    };
    static constexpr std::array<Attribute, 4> Attributes = {{{Mono_Bold, "1", "22"},
                                                             {Mono_Underline, "4", "24"},
                                                             {Mono_Reverse, "7", "27"},
                                                             {Mono_Blink, "5", "25"}}};
    for (const Attribute& a : Attributes) {
      if (to & a.bit) reset.Add(a.on);
      if (from >= 0 && (from & a.bit) != (to & a.bit)) delta.Add((to & a.bit) ? a.on : a.off);
    }
  } else {
    const int fore = to & 0x0F;
    const int back = (to >> 4) & 0x07;
    const bool blink = (to & 0x80) != 0;
    Parameter_List fore_code;
    Parameter_List back_code;
    switch (colors) {
      case Terminal_Caps::Colors::True_Color:
        fore_code = Rgb(38, Palette[fore]);
        back_code = Rgb(48, Palette[back]);
        break;
      case Terminal_Caps::Colors::Sixteen:
        fore_code = Number((fore < 8 ? 30 : 90) + Terminal_Colour[fore & 7]);
        back_code = Number(40 + Terminal_Colour[back]);
        break;
      default:  // eight colours: a light foreground is the base colour in bold
        fore_code = Number(30 + Terminal_Colour[fore & 7]);
        back_code = Number(40 + Terminal_Colour[back]);
        break;
    }
    const bool bold_light = colors == Terminal_Caps::Colors::Eight;
    if (bold_light && fore >= 8) reset.Add("1");
    reset.Add(fore_code);
    reset.Add(back_code);
    if (blink) reset.Add("5");
    if (from >= 0) {
      const int old_fore = from & 0x0F;
      if (bold_light) {
        if ((old_fore >= 8) != (fore >= 8)) delta.Add(fore >= 8 ? "1" : "22");
        if ((old_fore & 7) != (fore & 7)) delta.Add(fore_code);
      } else if (old_fore != fore) {
        delta.Add(fore_code);
      }
      if (((from >> 4) & 0x07) != back) delta.Add(back_code);
      if (((from & 0x80) != 0) != blink) delta.Add(blink ? "5" : "25");
    }
  }
  return (from >= 0 && delta.Size() <= reset.Size()) ? delta : reset;
}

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

std::size_t Utf8_Length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

std::size_t Digits(int n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  std::size_t d = 3;
  for (n /= 1000; n > 0; n /= 10) ++d;
  return d;
}

// CSI n X, CSI n b and the cursor moves by n, the count left out where it
// is 1.
std::size_t Counted_Cost(int count) {
  return 3 + (count > 1 ? Digits(count) : 0);
}

void Add_Counted(std::string& out, int count, char final_byte) {
  out += "\x1b[";
  if (count > 1) Add_Number(out, count);
  out += final_byte;
}

}  // namespace

Presenter::Presenter(Terminal_Caps caps)
    : caps_(caps), shown_(Cells, 0), next_(Cells, 0), pen_changes_(Pen_Count + 1) {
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
  const Parameter_List chosen = Pen_Parameters(caps_.colors, from, to);
  out += "\x1b[";
  out += chosen.Text();
  out += 'm';
}

namespace {

// CHA to the terminal column (0-based), or a carriage return to the first.
std::size_t Column_Bytes(int to) {
  return to == 0 ? 1 : 3 + Digits(to + 1);
}

void Add_Column(std::string& out, int to) {
  if (to == 0) {
    out += '\r';
    return;
  }
  out += "\x1b[";
  Add_Number(out, to + 1);
  out += 'G';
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
  auto consider = [&best](Cursor_Move::Kind kind, int count, std::size_t bytes) {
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
void Presenter::Move(int column, int row, std::string& out) {
  const Cursor_Move move = Plan_Move(cursor_column_, cursor_row_, column, row);
  using Kind = Cursor_Move::Kind;
  switch (move.kind) {
    case Kind::None: return;
    case Kind::Position: {
      const int terminal_row = row + origin_row_;
      const int terminal_column = column + origin_column_;
      out += "\x1b[";
      if (terminal_row > 0) Add_Number(out, terminal_row + 1);
      if (terminal_column > 0) {
        out += ';';
        Add_Number(out, terminal_column + 1);
      }
      out += 'H';
      break;
    }
    case Kind::Column: Add_Column(out, move.count); break;
    case Kind::Backspace: out += '\b'; break;
    case Kind::Right: Add_Counted(out, move.count, 'C'); break;
    case Kind::Left: Add_Counted(out, move.count, 'D'); break;
    case Kind::Next_Line: out += "\r\n"; break;
    case Kind::Next_Line_Right:
      out += "\r\n";
      Add_Counted(out, move.count, 'C');
      break;
    case Kind::Next_Line_Column:
      out += "\r\n";
      Add_Column(out, move.count);
      break;
    case Kind::Line_Feed: out += '\n'; break;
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

// Writes the cell at column and then copies more of it after it, repeated
// where that is shorter; the pen and the cursor's row are the cell's.
void Presenter::Write_Cell(std::uint32_t look, int column, int copies, std::string& out) {
  const Glyph_Text glyph = Spell_Glyph(Glyph_Of(look), caps_.utf8);
  const std::string_view text(glyph.bytes.data(), glyph.size);
  out += text;
  const int more = copies - 1;
  const std::size_t bytes = Glyph_Cost(look);
  if (Repeat_Cost(bytes, more) < bytes * static_cast<std::size_t>(more)) {
    Add_Counted(out, more, 'b');
  } else {
    for (int k = 0; k < more; ++k) out += text;
  }
  // Past the last column the terminal may hold a pending wrap: the column is
  // then treated as unknown and the next move is an absolute one.
  cursor_column_ = column + copies <= Last_Column ? column + copies : -1;
}

// Whether cells erased while pen is set look exactly as blanks of that pen:
// an erase gives them the pen's colours but none of its attributes.
bool Presenter::Erasable(int pen) const {
  switch (caps_.colors) {
    case Terminal_Caps::Colors::None: return pen == 0;
    case Terminal_Caps::Colors::Eight: return (pen & 0x88) == 0;  // no bold, no blink
    default: return (pen & 0x80) == 0;
  }
}

// A repaint on a terminal that erases in the current background colour
// starts by clearing the screen in the pen of the commonest blank; false
// where the terminal cannot, and shown_ is then not touched.
bool Presenter::Clear_In_Colour(std::string& out) {
  if (!caps_.bce) return false;
  std::array<int, Pen_Count> blanks{};
  for (int i = 0; i < view_rows_ * Screen_Columns; ++i) {
    const std::uint32_t look = next_[static_cast<std::size_t>(i)];
    if (Glyph_Of(look) == U' ') ++blanks[static_cast<std::size_t>(Pen_Of(look))];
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
  out += "\x1b[2J";
  const std::uint32_t blank = (static_cast<std::uint32_t>(best) << Glyph_Bits) | U' ';
  std::fill(shown_.begin(), shown_.end(), blank);
  return true;
}

std::uint32_t Presenter::Pen_Entry(int from, int to) {
  // A screen uses a handful of pens, so a row of the table is made when a
  // change from its pen is first priced.
  std::vector<std::uint32_t>& entries = pen_changes_[static_cast<std::size_t>(from + 1)];
  if (entries.empty()) entries.assign(Pen_Count, 0);
  std::uint32_t& entry = entries[static_cast<std::size_t>(to)];
  if (entry == 0) {
    const std::size_t offset = pen_text_.size();
    Pen_Change(from, to, pen_text_);
    entry = static_cast<std::uint32_t>(offset << 8 | (pen_text_.size() - offset));
  }
  return entry;
}

std::size_t Presenter::Pen_Cost(int from, int to) {
  if (from == to) return 0;
  return Pen_Entry(from, to) & 0xFF;
}

void Presenter::Set_Pen(int pen, std::string& out) {
  if (pen == pen_) return;
  const std::uint32_t entry = Pen_Entry(pen_, pen);
  out.append(pen_text_, entry >> 8, entry & 0xFF);
  pen_ = pen;
}

// Move as if the cursor were at from_column, from_row.
std::size_t Presenter::Move_Cost(int from_column, int from_row, int column, int row) const {
  if (from_row < 0 || from_row != row) return Plan_Move(from_column, from_row, column, row).bytes;
  // Along the row Plan_Move's choice is CHA (or CR), BS, CUF or CUB: a CUP
  // always spells the column as CHA does and more besides.
  if (from_column == column) return 0;
  std::size_t bytes = Column_Bytes(column + origin_column_);
  if (from_column >= 0) {
    if (column == from_column - 1) return 1;  // BS; nothing is shorter
    bytes = std::min(
        bytes, Counted_Cost(column > from_column ? column - from_column : from_column - column));
  }
  return bytes;
}

std::size_t Presenter::Glyph_Cost(std::uint32_t look) const {
  return caps_.utf8 ? Utf8_Length(Glyph_Of(look)) : 1;
}

// Bytes for count more copies of the cell just written, whose glyph takes
// glyph_bytes: written out, or repeated where the terminal can and that is
// shorter.
std::size_t Presenter::Repeat_Cost(std::size_t glyph_bytes, int count) const {
  if (count <= 0) return 0;
  const std::size_t written = glyph_bytes * static_cast<std::size_t>(count);
  if (!caps_.rep) return written;
  return std::min(written, Counted_Cost(count));
}

// Sends the changed cells of one row. The row is covered by segments, each
// a cursor move to a changed cell and then every cell from there to a later
// changed one, the unchanged ones between included. Within a segment each
// run of equal cells is written, or written once and repeated; the last run
// may instead be erased, where it is a blank the terminal erases to. The
// segments are chosen for the fewest bytes over the row (shortest path over
// the ends of segments, each with the cursor after it).
void Presenter::Encode_Row(int row, bool repaint, std::string& out) {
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
    if (changed && last_changed < 0) last_changed = column;
  }
  const int first_changed = next_changed[0];
  if (first_changed == Screen_Columns) return;
  const bool can_erase = caps_.ech && caps_.bce;
  // Rewriting more unchanged cells than this in one gap never beats a
  // cursor move; the search stops there.
  constexpr int Longest_Gap = 32;

  // The row's cells from the first changed one to the last: their pens and
  // glyph bytes, what the change of pen into a cell costs when it follows
  // the cell before it, whether it is a blank an erase leaves, and what
  // follows it: an unchanged cell, or a changed one of the same look or of
  // another. Cells after the last changed one end no segment, so no search
  // goes there.
  enum Follower : std::uint8_t { Unchanged, Same, Other };
  const int limit = last_changed + 1;
  std::array<int, Screen_Columns> pens;
  std::array<std::size_t, Screen_Columns> glyph_bytes;
  std::array<std::size_t, Screen_Columns> pen_steps;
  std::array<bool, Screen_Columns> erasable;
  std::array<Follower, Screen_Columns> follower;
  for (int column = first_changed; column < limit; ++column) {
    const std::uint32_t look = looks[column];
    pens[column] = Pen_Of(look);
    glyph_bytes[column] = Glyph_Cost(look);
    pen_steps[column] = column > first_changed && look != looks[column - 1]
                            ? Pen_Cost(pens[column - 1], pens[column])
                            : 0;
    erasable[column] = can_erase && Glyph_Of(look) == U' ' && Erasable(pens[column]);
    follower[column] = column == Last_Column || next_changed[column + 1] != column + 1
                           ? Unchanged
                           : (looks[column + 1] == look ? Same : Other);
  }
  auto repeat_cost = [this, &glyph_bytes](int column, int count) {
    return Repeat_Cost(glyph_bytes[column], count);
  };

  // State 0: the cursor and pen as the row is entered. State 1 + 2 (e - 1)
  // + k: the cells up to column e covered, the last segment ending in
  // writes (k 0: the cursor after them) or an erase (k 1: the cursor at the
  // erase's first cell); the pen is that of the cell before e. A state is
  // held in one word: its cost above 32 bits; below, the state before its
  // last segment, the cursor's column + 1 (0 unknown) and whether it erased.
  constexpr int State_Count = 1 + 2 * Screen_Columns;
  constexpr std::uint64_t Unreached = ~std::uint64_t{0};
  constexpr std::uint64_t Cost_Bits = ~std::uint64_t{0} << 32;
  auto pack = [](std::size_t cost, int column, int from, bool erase) {
    return static_cast<std::uint64_t>(cost) << 32 | static_cast<std::uint64_t>(from) |
           static_cast<std::uint64_t>(column + 1) << 8 | (erase ? std::uint64_t{1} << 16 : 0);
  };
  auto cost_of = [](std::uint64_t state) { return static_cast<std::size_t>(state >> 32); };
  auto from_of = [](std::uint64_t state) { return static_cast<int>(state & 0xFF); };
  auto column_of = [](std::uint64_t state) { return static_cast<int>((state >> 8) & 0xFF) - 1; };
  auto erase_of = [](std::uint64_t state) { return ((state >> 16) & 1) != 0; };
  std::array<std::uint64_t, State_Count> states;
  // Which states are reached, a bit each, for the search to visit in turn.
  std::array<std::uint64_t, (State_Count + 63) / 64> reached{};
  // Only the states of the cells from the first changed one on are reached.
  const int first_state = 1 + 2 * first_changed;
  states[0] = pack(0, cursor_column_, 0, false);
  reached[0] = 1;
  std::fill(states.begin() + first_state, states.end(), Unreached);
  auto state_of = [](int end, bool erase) { return 1 + 2 * (end - 1) + (erase ? 1 : 0); };
  // Kept: the first of the cheapest paths found.
  auto relax = [&states, &reached, &pack](int index, std::size_t cost, int column, int from,
                                          bool erase) {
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
  for (int index = 0; index < State_Count; index = next_reached(index)) {
    const std::uint64_t s = states[static_cast<std::size_t>(index)];
    const int end = (index + 1) / 2;
    const int start = next_changed[end];
    if (start == Screen_Columns) {
      if (final_state < 0 || cost_of(s) < cost_of(states[static_cast<std::size_t>(final_state)])) {
        final_state = index;
      }
      continue;
    }
    std::size_t done = cost_of(s);  // through the runs before the current one
    // The pen change into the current run: from the segment's pen for the
    // first, from the run before for the others.
    std::size_t run_pen_cost = 0;
    if (index == 0) {
      done += Move_Cost(column_of(s), cursor_row_, start, row);
      run_pen_cost = Pen_Cost(pen_, pens[start]);
    } else {
      done += Move_Cost(column_of(s), row, start, row);
      // Straight on from the cell before, whose pen the terminal has.
      run_pen_cost = start == end ? pen_steps[start] : Pen_Cost(pens[end - 1], pens[start]);
    }
    int run_start = start;
    int gap = 0;
    for (int column = start; column < limit; ++column) {
      const std::uint32_t look = looks[column];
      if (column > start && look != looks[column - 1]) {
        done += run_pen_cost + glyph_bytes[column - 1] +
                repeat_cost(column - 1, column - run_start - 1);
        run_pen_cost = pen_steps[column];
        run_start = column;
      }
      if (next_changed[column] != column) {
        if (++gap > Longest_Gap) break;
        continue;
      }
      gap = 0;
      const std::size_t pen_cost = run_pen_cost;
      const int length = column - run_start + 1;
      // A state inside a run of equal changed cells is never worth going
      // on from: the state its segment came from reaches every cell after
      // it, in one run, for no more bytes and earlier, so that one is kept
      // on a tie. That holds for the cursor after writes; after an erase,
      // whose cursor must come back to the next cell, it holds where runs
      // are repeated. Such states are not made.
      if (follower[column] != Same) {
        relax(state_of(column + 1, false),
              done + pen_cost + glyph_bytes[column] + repeat_cost(column, length - 1),
              column < Last_Column ? column + 1 : -1, index, false);
      }
      if (erasable[column] && (follower[column] != Same || !caps_.rep)) {
        relax(state_of(column + 1, true), done + pen_cost + Counted_Cost(length), run_start, index,
              true);
      }
      // Where a new run of changed cells starts right here, going on costs
      // the same as starting a segment from the state just reached, with
      // the cursor in place: that state's own search covers it.
      if (follower[column] == Other) break;
    }
  }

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
    Move(segment.start, row, out);
    for (int column = segment.start; column < segment.end;) {
      const std::uint32_t look = looks[column];
      int length = 1;
      while (column + length < segment.end && looks[column + length] == look) ++length;
      Set_Pen(Pen_Of(look), out);
      cursor_row_ = row;
      if (segment.erase && column + length == segment.end) {
        Add_Counted(out, length, 'X');
        cursor_column_ = column;
      } else {
        Write_Cell(look, column, length, out);
      }
      std::fill(shown + column, shown + column + length, look);
      column += length;
    }
  }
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
  for (int view_row = 0; view_row < view_rows_; ++view_row) {
    const std::uint8_t* cell = video + 2 * Screen_Row(view_row) * Screen_Columns;
    std::uint32_t* look = &next_[static_cast<std::size_t>(view_row * Screen_Columns)];
    for (int column = 0; column < Screen_Columns; ++column, cell += 2) {
      look[column] = Look(cell[0], cell[1]);
    }
  }
  bool repaint = !valid_;
  int cleared_pen = -1;
  if (repaint && Clear_In_Colour(out)) {
    repaint = false;
    cleared_pen = pen_;
  }
  Paint_Surround(video, cleared_pen, out);
  cursor_row = View_Row(cursor_row);
  const bool visible = (cursor_type & 0x2000) == 0 && start_line < 0x20 && start_line <= end_line &&
                       on_screen && cursor_row >= 0;

  if (!visible && cursor_visible_ != 0) {
    out += "\x1b[?25l";
    cursor_visible_ = 0;
  }

  for (int row = 0; row < view_rows_; ++row) Encode_Row(row, repaint, out);
  valid_ = true;

  if (!visible) return;
  const int shape = start_line * 2 <= end_line ? Shape_Block : Shape_Underline;
  if (shape != cursor_shape_ && (caps_.cursor_shape || caps_.linux_console)) {
    if (caps_.linux_console) {
      out += shape == Shape_Block ? "\x1b[?8c" : "\x1b[?2c";
    } else {
      out += shape == Shape_Block ? "\x1b[2 q" : "\x1b[4 q";
    }
    cursor_shape_ = shape;
  }
  Move(cursor_column, cursor_row, out);
  if (cursor_visible_ != 1) {
    out += "\x1b[?25h";
    cursor_visible_ = 1;
  }
}

}  // namespace pc

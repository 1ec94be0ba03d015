// Turns the cell screen into what a terminal must be sent to show it: only
// the cells that changed since the last frame, in one buffer; or the whole
// screen as lines of text, to be left behind in the terminal's normal screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct Terminal_Caps {
  enum class Colors { None, Eight, Sixteen, True_Color };
  Colors colors = Colors::Sixteen;
  bool utf8 = true;
  bool cursor_shape = true;    // DECSCUSR
  bool linux_console = false;  // the Linux console's cursor sequences
  bool ech = false;            // ECH: blanks cells from the cursor on
  bool rep = false;            // REP: repeats the character just written
  bool bce = false;            // erased cells take the current background
};

// A short text built in place, for a pen change (at most 40 bytes): what
// would go past its capacity is dropped, never written.
struct Short_Text {
  std::array<char, 44> bytes;
  std::size_t size = 0;

  void Put(char c) {
    if (size < bytes.size()) bytes[size++] = c;
  }
  void Put(std::string_view text) {
    for (const char c : text) Put(c);
  }
  void Put_Number(int value);
};

// Bytes for a string, gathered in a buffer of their own and added to the
// string a buffer at a time: when the buffer is full, and at Flush.
class Output {
 public:
  explicit Output(std::string& out) : out_(out) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Put(char c) {
    if (size_ == buffer_.size()) Flush();
    buffer_[size_++] = c;
  }
  void Put(std::string_view text) {
    for (const char c : text) Put(c);
  }
  void Put_Number(int value);  // not negative
  void Flush() {
    out_.append(buffer_.data(), size_);
    size_ = 0;
  }

 private:
  std::string& out_;
  std::array<char, 4096> buffer_;
  std::size_t size_ = 0;
};

class Presenter {
 public:
  explicit Presenter(Terminal_Caps caps);

  // Appends to out the bytes that change the terminal from the last frame
  // rendered to this one: video holds 80 x 25 cells of character and
  // attribute; the cursor is 0-based; cursor_type as the BIOS takes it
  // (bit 13 hides it, start and end scan lines choose underline or block).
  void Render(const std::uint8_t* video, int cursor_column, int cursor_row,
              std::uint16_t cursor_type, std::string& out);
  // Appends the first rows of video as lines of text for a scrolling screen
  // whose cursor is at the start of a line: each cell looks as Render shows
  // it, and each line ends with the pen reset and CR LF. What Render knows of
  // the terminal is left as it was.
  void Render_Lines(const std::uint8_t* video, int rows, std::string& out) const;
  // The terminal's screen is no longer known: the next Render repaints all
  // of it, attributes and cursor included.
  void Invalidate();

  // --- The view: which part of the terminal shows which cells -------------
  // (presenter_view.cpp)

  // The terminal's size in cells. A larger terminal shows the screen in its
  // middle, the rest in the screen's background colour; one of 24 rows
  // shows all of the screen but the row Choose_Left_Out_Row gives up.
  void Set_Terminal_Size(int columns, int lines);
  // Whether the terminal is large enough for the screen (80 x 24).
  bool Screen_Fits() const;
  // The screen cell (0-based) that a terminal cell (0-based) shows; false
  // when it shows none (a margin, or a terminal too small).
  bool Screen_Cell(int terminal_column, int terminal_row, int& column, int& row) const;
  // The screen row that the last frame left out; -1 when none.
  int Left_Out_Row() const { return left_out_; }

 private:
  // Decides the rows shown for this frame; a change repaints everything.
  void Choose_View(const std::uint8_t* video, int cursor_row, bool cursor_visible);
  // The screen row that view row (0-based, top of the view) shows.
  int Screen_Row(int view_row) const;
  // The view row that shows the screen row; -1 when it is left out.
  int View_Row(int screen_row) const;
  // Paints the terminal cells around the view in the screen's background
  // colour, when they are not known to be so already.
  // cleared_pen: the pen the whole terminal was just cleared in, or -1.
  void Paint_Surround(const std::uint8_t* video, int cleared_pen, Output& out);

  // One cell as the terminal shows it: the glyph in the low 24 bits, the
  // pen (colours and attributes in this terminal's terms) above them.
  std::uint32_t Look(std::uint8_t character, std::uint8_t attribute) const;
  // Appends the SGR sequence that takes the terminal from pen from (-1:
  // unknown) to pen to; nothing when they are the same.
  void Pen_Change(int from, int to, std::string& out) const;
  // Appends the change from the terminal's pen to this one, spelled once
  // and kept, and notes the terminal's pen.
  void Set_Pen(int pen, Output& out);
  struct Pen_Lengths {
    int delta = 0;
    int reset = 0;
  };
  Pen_Lengths Measure_Pen_Change(int from, int to) const;
  void Spell_Pen_Change(int from, int to, Short_Text& text) const;
  // A cursor move: the sequence, its count or terminal column, its bytes.
  struct Cursor_Move {
    enum class Kind {
      None,
      Position,          // CUP
      Column,            // CHA, or CR to the first column
      Backspace,         // BS
      Right,             // CUF
      Left,              // CUB
      Next_Line,         // CR LF
      Next_Line_Right,   // CR LF CUF
      Next_Line_Column,  // CR LF CHA
      Line_Feed,         // LF
      Down,              // CUD
      Up,                // CUU
    };
    Kind kind = Kind::None;
    int count = 0;
    int bytes = 0;
  };
  Cursor_Move Plan_Move(int from_column, int from_row, int column, int row) const;
  // Appends the cheapest move of the cursor to column, row and notes the
  // cursor there; nothing when it is there already.
  void Move(int column, int row, Output& out);
  // Shows the cursor at column, row (in the view) in the shape the BIOS
  // scan lines give.
  void Place_Cursor(int column, int row, int start_line, int end_line, Output& out);
  void Append_Glyph(std::uint32_t look, std::string& out) const;
  void Write_Cell(std::uint32_t look, int copies, Output& out);

  // The encoding of changed cells: per row, the cheapest mix of cursor
  // moves, rewritten gaps, repeats and erases; for a repaint, a clear in
  // the colour of the commonest blank first.
  bool Erasable(int pen) const;
  bool Clear_In_Colour(Output& out);
  void Encode_Row(int row, bool repaint, Output& out);
  int Pen_Cost(int from, int to) const;
  int Move_Cost(int from_column, int from_row, int column, int row) const;
  int Glyph_Cost(std::uint32_t look) const;
  int Repeat_Cost(int glyph_bytes, int count) const;

  Terminal_Caps caps_;
  // Look's tables for these capabilities: the glyph of each character code;
  // by attribute, the glyph bits kept (none where a monochrome adapter shows
  // nothing) and the pen bits, with the blank shown in their place.
  std::array<char32_t, 256> glyphs_{};
  std::array<std::uint32_t, 256> glyph_masks_{};
  std::array<std::uint32_t, 256> attribute_looks_{};
  int erase_mask_ = 0;                // pen bits an erase does not give the cells (Erasable)
  std::vector<std::uint32_t> shown_;  // the looks last sent, row after row
  std::vector<std::uint32_t> next_;   // the frame being rendered
  // Bytes of the SGR parameter of each foreground and background colour.
  std::array<int, 16> fore_bytes_{};
  std::array<int, 8> back_bytes_{};
  // Pen changes sent, spelled: from + 1 above 8 bits of the key, to below;
  // -1 an empty place.
  struct Spelled_Pen {
    int key = -1;
    Short_Text text{};
  };
  static constexpr int Spelled_Pen_Bits = 6;
  std::array<Spelled_Pen, 1 << Spelled_Pen_Bits> spelled_pens_{};
  bool valid_ = false;
  // What the terminal was last told; -1 where it is not known.
  int pen_ = -1;
  int cursor_column_ = -1;
  int cursor_row_ = -1;
  int cursor_shape_ = -1;
  int cursor_visible_ = -1;
  // The view (presenter_view.cpp).
  int terminal_columns_ = 80;
  int terminal_lines_ = 25;
  int view_rows_ = 25;     // screen rows shown
  int origin_column_ = 0;  // terminal cell of the screen's top left cell
  int origin_row_ = 0;
  int left_out_ = -1;      // screen row not shown, -1 none
  int surround_pen_ = -1;  // the pen the surround was painted with, -1 not painted
};

// The screen row (0-based) that a view of 24 rows gives up: an all-blank
// row (every cell without a glyph, on one background colour) if the
// screen has one, else a row of frame lines and blanks; never the cursor's
// row while the cursor shows. The previous choice stays while it is still
// one of the best kind; otherwise the topmost row of that kind. Where no row
// qualifies, the view follows the cursor: the bottom row is given up when
// the cursor is on the top row, otherwise the top row (prompts stand at the
// bottom of the screen).
int Choose_Left_Out_Row(const std::uint8_t* video, int cursor_row, bool cursor_visible,
                        int previous);

}  // namespace pc

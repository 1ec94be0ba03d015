// The presenter's view: where on the terminal the cell screen stands, which
// row a terminal of 24 rows gives up, and the surround of a larger terminal.
#include <algorithm>
#include <array>

#include "platform/pc.hpp"
#include "platform/presenter.hpp"

namespace pc {
namespace {

constexpr int Least_Lines = Screen_Lines - 1;

bool Glyph_Less(std::uint8_t character) {
  return character == 0x00 || character == 0x20 || character == 0xFF;
}

// Box drawing, the half and full blocks and the shades: what frames, bars
// and shadows are made of.
bool Frame_Glyph(std::uint8_t character) {
  return character >= 0xB0 && character <= 0xDF;
}

enum class Row_Kind { Blank, Frame, Other };

Row_Kind Kind_Of(const std::uint8_t* video, int row) {
  const std::uint8_t* cell = video + 2 * Screen_Columns * row;
  const int background = cell[1] & 0x70;
  bool blank = true;
  for (int column = 0; column < Screen_Columns; ++column, cell += 2) {
    if (Glyph_Less(cell[0])) {
      if ((cell[1] & 0x70) != background) blank = false;
    } else if (Frame_Glyph(cell[0])) {
      blank = false;
    } else {
      return Row_Kind::Other;
    }
  }
  return blank ? Row_Kind::Blank : Row_Kind::Frame;
}

}  // namespace

int Choose_Left_Out_Row(const std::uint8_t* video, int cursor_row, bool cursor_visible,
                        int previous) {
  std::array<Row_Kind, Screen_Lines> kinds{};
  for (int row = 0; row < Screen_Lines; ++row) {
    kinds[static_cast<std::size_t>(row)] =
        cursor_visible && row == cursor_row ? Row_Kind::Other : Kind_Of(video, row);
  }
  for (const Row_Kind wanted : {Row_Kind::Blank, Row_Kind::Frame}) {
    if (previous >= 0 && previous < Screen_Lines &&
        kinds[static_cast<std::size_t>(previous)] == wanted) {
      return previous;
    }
    const auto found = std::find(kinds.begin(), kinds.end(), wanted);
    if (found != kinds.end()) return static_cast<int>(found - kinds.begin());
  }
  const int bottom = Screen_Lines - 1;
  if (cursor_visible && cursor_row == 0) return bottom;
  if (cursor_visible && cursor_row == bottom) return 0;
  return previous == bottom ? bottom : 0;
}

void Presenter::Set_Terminal_Size(int columns, int lines) {
  if (columns == terminal_columns_ && lines == terminal_lines_) return;
  terminal_columns_ = columns;
  terminal_lines_ = lines;
  view_rows_ = lines >= Screen_Lines ? Screen_Lines : Least_Lines;
  origin_column_ = std::max(0, (columns - Screen_Columns) / 2);
  origin_row_ = std::max(0, (lines - view_rows_) / 2);
  left_out_ = -1;
  Invalidate();
}

bool Presenter::Screen_Fits() const {
  return terminal_columns_ >= Screen_Columns && terminal_lines_ >= Least_Lines;
}

bool Presenter::Screen_Cell(int terminal_column, int terminal_row, int& column, int& row) const {
  if (!Screen_Fits()) return false;
  const int view_row = terminal_row - origin_row_;
  column = terminal_column - origin_column_;
  if (column < 0 || column >= Screen_Columns || view_row < 0 || view_row >= view_rows_) {
    return false;
  }
  row = Screen_Row(view_row);
  return true;
}

void Presenter::Choose_View(const std::uint8_t* video, int cursor_row, bool cursor_visible) {
  if (view_rows_ == Screen_Lines) {
    left_out_ = -1;
    return;
  }
  const int chosen = Choose_Left_Out_Row(video, cursor_row, cursor_visible, left_out_);
  if (chosen == left_out_) return;
  // Every row below the one given up moves: the whole view is sent again.
  left_out_ = chosen;
  valid_ = false;
}

int Presenter::Screen_Row(int view_row) const {
  return left_out_ >= 0 && view_row >= left_out_ ? view_row + 1 : view_row;
}

int Presenter::View_Row(int screen_row) const {
  if (left_out_ < 0 || screen_row < left_out_) return screen_row;
  return screen_row == left_out_ ? -1 : screen_row - 1;
}

void Presenter::Paint_Surround(const std::uint8_t* video, int cleared_pen, Output& out) {
  const int right = terminal_columns_ - origin_column_ - Screen_Columns;
  if (origin_column_ == 0 && origin_row_ == 0 && right <= 0 &&
      terminal_lines_ <= origin_row_ + view_rows_) {
    return;
  }
  // The screen's background: the background colour most of its cells have.
  std::array<int, 8> counts{};
  for (int i = 0; i < Screen_Columns * Screen_Lines; ++i) ++counts[(video[2 * i + 1] >> 4) & 7];
  const int background =
      static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  const int pen = static_cast<int>(Look(' ', static_cast<std::uint8_t>(background << 4)) >> 24);
  // Already in that colour: drawn before, or just cleared to it.
  if ((valid_ && pen == surround_pen_) || pen == cleared_pen) {
    surround_pen_ = pen;
    return;
  }
  Set_Pen(pen, out);
  auto blanks = [&out](int column, int row, int count) {
    if (count <= 0) return;
    out.Put("\x1b[");
    out.Put_Number(row + 1);
    out.Put(';');
    out.Put_Number(column + 1);
    out.Put('H');
    for (int k = 0; k < count; ++k) out.Put(' ');
  };
  for (int row = 0; row < terminal_lines_; ++row) {
    if (row < origin_row_ || row >= origin_row_ + view_rows_) {
      blanks(0, row, terminal_columns_);
    } else {
      blanks(0, row, origin_column_);
      blanks(origin_column_ + Screen_Columns, row, right);
    }
  }
  surround_pen_ = pen;
  cursor_column_ = -1;
  cursor_row_ = -1;
}

}  // namespace pc

// The values of form fields: reading a field from its program variable,
// writing it back, and the check a field passes before the form leaves it.

#include <algorithm>
#include <cstring>

#include "toolkit/dates.hpp"
#include "toolkit/forms_internal.hpp"
#include "toolkit/screen.hpp"

namespace tk::forms_internal {
namespace {

struct Kind_Range {
  std::int64_t smallest;
  std::int64_t largest;
};

Kind_Range Range_Of_Kind(std::uint8_t kind) {
  switch (kind) {
    case field_kind::Byte: return {0, 255};
    case field_kind::Word: return {0, 65535};
    case field_kind::Integer: return {-32768, 32767};
    default: return {-2147483648LL, 2147483647LL};
  }
}

bool Is_Whole_Kind(std::uint8_t kind) {
  return kind == field_kind::Byte || kind == field_kind::Word || kind == field_kind::Integer ||
         kind == field_kind::Long_Integer;
}

// An optional sign and at least one digit, nothing else. Values beyond the
// 32-bit range are kept as a large sentinel: they fail every range.
bool Parse_Whole(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  constexpr std::int64_t Ceiling = 100000000000LL;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (v < Ceiling) v = v * 10 + (text[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The real-number conversions, reached through the table Define_Real_Field
// fills in. A field only becomes a real field there, so the table is set
// whenever one of these runs; were it not, the text would not convert and
// would show as nothing.
bool Parse_Real(std::string_view text, double& value) {
  const Real_Conversions& c = Real_Conversion_Table();
  return c.parse != nullptr && c.parse(text, value);
}

std::string Real_Text(double value, std::uint8_t decimals) {
  const Real_Conversions& c = Real_Conversion_Table();
  return c.text != nullptr ? c.text(value, decimals) : std::string();
}

const char* Format_Name(int format) {
  switch (format) {
    case 2: return "MM/DD/YYYY";
    case 3: return "MM/YY";
    case 4: return "MM/YYYY";
    case 5: return "DD/MM/YY";
    case 6: return "DD/MM/YYYY";
    default: return "MM/DD/YY";
  }
}

std::string Two_Digits(int n) {
  std::string text = std::to_string(n % 100);
  return text.size() < 2 ? "0" + text : text;
}

std::string Four_Digits(int n) {
  std::string text = std::to_string(n);
  while (text.size() < 4) text.insert(0, "0");
  return text;
}

// The date in the field's format, with or without the slashes.
std::string Date_Text(std::uint16_t days, int format, bool slashes) {
  int year = 0, month = 0, day = 0;
  Date_From_Days(days, year, month, day);
  const std::string sep = slashes ? "/" : "";
  const std::string mm = Two_Digits(month), dd = Two_Digits(day);
  const std::string yy = Two_Digits(year), yyyy = Four_Digits(year);
  switch (format) {
    case 2: return mm + sep + dd + sep + yyyy;
    case 3: return mm + sep + yy;
    case 4: return mm + sep + yyyy;
    case 5: return dd + sep + mm + sep + yy;
    case 6: return dd + sep + mm + sep + yyyy;
    default: return mm + sep + dd + sep + yy;
  }
}

// Reads the digits of a date in the format; false when it is not a valid
// date.
bool Parse_Date(std::string_view text, int format, std::uint16_t& days) {
  static constexpr std::size_t digit_counts[7] = {0, 6, 8, 4, 6, 6, 8};
  if (format < 1 || format > 6 || text.empty()) return false;
  if (text.size() != digit_counts[format]) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto number = [&](std::size_t at, std::size_t count) {
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  int month = 0, day = 1, year = 0;
  bool short_year = false;
  switch (format) {
    case 1: month = number(0, 2), day = number(2, 2), year = number(4, 2), short_year = true; break;
    case 2: month = number(0, 2), day = number(2, 2), year = number(4, 4); break;
    case 3: month = number(0, 2), year = number(2, 2), short_year = true; break;
    case 4: month = number(0, 2), year = number(2, 4); break;
    case 5: day = number(0, 2), month = number(2, 2), year = number(4, 2), short_year = true; break;
    default: day = number(0, 2), month = number(2, 2), year = number(4, 4); break;
  }
  if (short_year) year += year >= 78 ? 1900 : 2000;
  if (!Valid_Day_Count_Date(year, month, day)) return false;
  days = Days_From_Date(year, month, day);
  return true;
}

std::string Loaded_Text(const Input_Field& f) {
  const Field_Variable& v = f.Variable;
  switch (f.Kind) {
    case field_kind::String:
      if (v.Text != nullptr) return Cut(*v.Text);
      if (v.Short_Text != nullptr) {
        const std::size_t length = std::min<std::size_t>(v.Short_Text[0], v.Capacity);
        return Cut(std::string_view(reinterpret_cast<const char*>(v.Short_Text + 1), length));
      }
      return {};
    case field_kind::Byte:
    case field_kind::Word:
    case field_kind::Integer:
    case field_kind::Long_Integer: {
      std::int64_t n = 0;
      if (f.Kind == field_kind::Byte && v.Byte != nullptr) n = *v.Byte;
      if (f.Kind == field_kind::Word && v.Word != nullptr) n = *v.Word;
      if (f.Kind == field_kind::Integer && v.Integer != nullptr) n = *v.Integer;
      if (f.Kind == field_kind::Long_Integer && v.Long_Integer != nullptr) n = *v.Long_Integer;
      if (n == 0 && f.Zero_Blank) return {};
      return std::to_string(n);
    }
    case field_kind::Real: {
      if (v.Real == nullptr) return {};
      const double x = *v.Real;
      if (x == 0 && f.Zero_Blank) return {};
      std::string text = Real_Text(x, f.Decimals);
      if (f.Decimals != 255) text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
      return Cut(text);
    }
    case field_kind::Date:
      if (v.Word == nullptr || *v.Word == 0) return {};
      return Date_Text(*v.Word, f.Limits.Date_Format, false);
    default: return {};
  }
}

// The display text without Pad_Char at either end: what a real field holds.
std::string Real_Source(const Field_Table& t, const Input_Field& f) {
  const std::string text = Display_Text(t, f);
  const char pad = t.settings.Pad_Char;
  const std::size_t first = text.find_first_not_of(pad);
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(pad);
  return text.substr(first, last - first + 1);
}

std::string Range_Text(const Input_Field& f) {
  std::string smallest, largest;
  if (f.Kind == field_kind::Real) {
    smallest = Real_Text(f.Limits.Smallest_Real, f.Decimals);
    largest = Real_Text(f.Limits.Largest_Real, f.Decimals);
  } else if (f.Kind == field_kind::Date) {
    smallest = Date_Text(f.Limits.Earliest, f.Limits.Date_Format, true);
    largest = Date_Text(f.Limits.Latest, f.Limits.Date_Format, true);
  } else {
    smallest = std::to_string(f.Limits.Smallest);
    largest = std::to_string(f.Limits.Largest);
  }
  return Cut("Error value must be in the range " + smallest + " to " + largest +
             " - press any key & correct");
}

// Beeps, shows the prompt and waits; Esc reloads the field.
Check_Result Fail_With_Prompt(Field_Table& t, Input_Field& f, std::string_view text) {
  Beep(t);
  if (Ask(t, text) != key::Esc) return Check_Result::Failed;
  Load(f);
  To_End(f);
  Draw(t, f, true);
  Go_To(f.Cursor_Col, f.Y);
  return Check_Result::Failed_And_Reloaded;
}

}  // namespace

Real_Conversions& Real_Conversion_Table() {
  static Real_Conversions table;
  return table;
}

void Load(Input_Field& f) {
  f.Value = Loaded_Text(f);
}

void Store(const Field_Table& t, const Input_Field& f) {
  const Field_Variable& v = f.Variable;
  switch (f.Kind) {
    case field_kind::String:
      if (v.Text != nullptr) {
        *v.Text = f.Value.substr(0, std::min(f.Value.size(), v.Capacity));
      } else if (v.Short_Text != nullptr) {
        const std::size_t n = std::min({f.Value.size(), v.Capacity, std::size_t{255}});
        v.Short_Text[0] = static_cast<std::uint8_t>(n);
        if (n > 0) std::memcpy(v.Short_Text + 1, f.Value.data(), n);
      }
      break;
    case field_kind::Byte:
    case field_kind::Word:
    case field_kind::Integer:
    case field_kind::Long_Integer: {
      std::int64_t n = 0;
      const Kind_Range range = Range_Of_Kind(f.Kind);
      if (!Parse_Whole(f.Value, n) || n < range.smallest || n > range.largest) n = 0;
      if (f.Kind == field_kind::Byte && v.Byte != nullptr) *v.Byte = static_cast<std::uint8_t>(n);
      if (f.Kind == field_kind::Word && v.Word != nullptr) *v.Word = static_cast<std::uint16_t>(n);
      if (f.Kind == field_kind::Integer && v.Integer != nullptr) {
        *v.Integer = static_cast<std::int16_t>(n);
      }
      if (f.Kind == field_kind::Long_Integer && v.Long_Integer != nullptr) {
        *v.Long_Integer = static_cast<std::int32_t>(n);
      }
      break;
    }
    case field_kind::Real: {
      if (v.Real == nullptr) break;
      double x = 0;
      if (f.Value.empty() || !Parse_Real(Real_Source(t, f), x)) x = 0;
      *v.Real = x;
      break;
    }
    case field_kind::Date: {
      if (v.Word == nullptr) break;
      std::uint16_t days = 0;
      if (f.Value.empty() || !Parse_Date(f.Value, f.Limits.Date_Format, days)) days = 0;
      *v.Word = days;
      break;
    }
    default: break;
  }
}

Check_Result Check(Field_Table& t, Input_Field& f) {
  if (f.Kind == field_kind::None) return Check_Result::Passed;
  if (f.Value.empty() && f.Empty_OK) return Check_Result::Passed;
  static constexpr const char* Invalid_Number =
      "Invalid number - press any key ... and make correction!";
  if (f.Kind == field_kind::String) {
    if (!f.Value.empty()) return Check_Result::Passed;
    Beep(t);
    return Check_Result::Failed;
  }
  if (Is_Whole_Kind(f.Kind)) {
    std::int64_t n = 0;
    if (f.Value.empty() ? !f.Zero_Blank : !Parse_Whole(f.Value, n)) {
      return Fail_With_Prompt(t, f, Invalid_Number);
    }
    if (n < f.Limits.Smallest || n > f.Limits.Largest) {
      return Fail_With_Prompt(t, f, Range_Text(f));
    }
    return Check_Result::Passed;
  }
  if (f.Kind == field_kind::Real) {
    double x = 0;
    if (f.Value.empty() ? !f.Zero_Blank : !Parse_Real(Real_Source(t, f), x)) {
      return Fail_With_Prompt(t, f, Invalid_Number);
    }
    if (x < f.Limits.Smallest_Real || x > f.Limits.Largest_Real) {
      return Fail_With_Prompt(t, f, Range_Text(f));
    }
    return Check_Result::Passed;
  }
  if (f.Kind == field_kind::Date) {
    std::uint16_t days = 0;
    if (f.Value.empty() ? !f.Zero_Blank : !Parse_Date(f.Value, f.Limits.Date_Format, days)) {
      return Fail_With_Prompt(t, f,
                              std::string("Error format is ") + Format_Name(f.Limits.Date_Format) +
                                  "  - press any key ... and make correction!");
    }
    if (days < f.Limits.Earliest || days > f.Limits.Latest) {
      return Fail_With_Prompt(t, f, Range_Text(f));
    }
    return Check_Result::Passed;
  }
  return Check_Result::Passed;
}

}  // namespace tk::forms_internal

namespace tk {

using namespace forms_internal;

// --- Character sets ----------------------------------------------------------

Char_Set No_Char_Set() {
  Char_Set set;
  set.set(0);
  return set;
}

Char_Set Make_Char_Set(std::string_view characters) {
  Char_Set set;
  for (char c : characters) set.set(static_cast<unsigned char>(c));
  return set;
}

bool Set_Given(const Char_Set& set) {
  return set != No_Char_Set();
}

}  // namespace tk

// Real-number form fields: defining them and converting their values.
//
// The conversions sit apart from the rest of the form engine on purpose. The
// floating-point std::from_chars and std::to_chars that they use bring in the
// rounding-mode calls of the maths library; the engine reaches them only
// through the table Define_Real_Field fills in, so a program that defines no
// real field links none of them and starts without loading that library.

#include <charconv>

#include "toolkit/forms_internal.hpp"

namespace tk::forms_internal {
namespace {

bool Parse_Real(std::string_view text, double& value) {
  std::size_t i = 0;
  std::string clean;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') clean += '-';
    ++i;
  }
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != text.size()) return false;
  clean += text.substr(start);
  double v = 0;
  const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (result.ec != std::errc() || result.ptr != clean.data() + clean.size()) return false;
  value = v;
  return true;
}

std::string Real_Text(double value, std::uint8_t decimals) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[1024];
  std::to_chars_result result{};
  if (decimals == 255) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                           static_cast<int>(decimals));
  }
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

}  // namespace
}  // namespace tk::forms_internal

namespace tk {

using namespace forms_internal;

void Define_Real_Field(int id, double& variable, std::string_view picture, std::uint8_t decimals,
                       double smallest, double largest) {
  Real_Conversions& conversions = Real_Conversion_Table();
  conversions.parse = Parse_Real;
  conversions.text = Real_Text;
  Input_Field& f = Begin_Define(id, field_kind::Real);
  f.Variable.Real = &variable;
  f.Decimals = decimals;
  f.Limits.Smallest_Real = smallest;
  f.Limits.Largest_Real = largest;
  Finish_Define(f, picture);
}

}  // namespace tk

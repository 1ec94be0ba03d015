// The form engine's tables and fields: creating and releasing them, placing
// fields, defining what each edits, and the engine's error messages.

#include <algorithm>
#include <new>

#include "platform/pc.hpp"
#include "toolkit/forms_internal.hpp"
#include "toolkit/screen.hpp"

namespace tk::forms_internal {
namespace {

Input_Field& Checked_Field(int id) {
  Field_Table& t = Active();
  if (!Has_Fields(t)) Form_Error(3);
  if (id < 1 || id > Field_Total(t)) Form_Error(4, id);
  return *t.fields[id - 1];
}

void Default_Rules(Input_Field& f) {
  f.Empty_OK = true;
  f.Zero_Blank = true;
  f.Right_Justify = false;
  f.Erase_First = false;
  f.Auto_Next = false;
  f.Allowed = No_Char_Set();
  f.Refused = No_Char_Set();
}

// A real field with fixed decimals is right-justified (1-254) and refuses
// the point unless it was given a refused set (0-254).
void Real_Rules(Input_Field& f) {
  if (f.Kind != field_kind::Real) return;
  if (f.Decimals >= 1 && f.Decimals <= 254) f.Right_Justify = true;
  if (f.Decimals != 255 && !Set_Given(f.Refused)) f.Refused = Make_Char_Set(".");
}

// The byte, word, integer and long fields: a whole number of the variable's
// type between two limits.
template <typename Number>
void Define_Whole_Field(int id, std::uint8_t kind, Number* Field_Variable::*slot, Number& variable,
                        std::string_view picture, Number smallest, Number largest) {
  Input_Field& f = Begin_Define(id, kind);
  f.Variable.*slot = &variable;
  f.Limits.Smallest = smallest;
  f.Limits.Largest = largest;
  Finish_Define(f, picture);
}

void Release_Fields(Field_Table& t) {
  for (auto& field : t.fields) field.reset();
  t.allocated = 0;
  t.settings.Fields_Created = false;
  t.settings.Displayed = false;
  t.settings.Current_Field = 1;
  ++Form_Engine().generation;
}

}  // namespace

Input_Field& Begin_Define(int id, std::uint8_t kind) {
  Input_Field& f = Checked_Field(id);
  f.Kind = kind;
  f.Variable = {};
  return f;
}

void Finish_Define(Input_Field& f, std::string_view picture) {
  if (!f.Defined) Default_Rules(f);
  Real_Rules(f);
  f.Picture = Cut(picture);
  f.Max_Length = static_cast<std::uint8_t>(Count_Inputs(f.Picture));
  Load(f);
  To_End(f);
  f.Defined = true;
}

Engine& Form_Engine() {
  static Engine engine;
  return engine;
}

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, Max_Text));
}

int Field_Total(const Field_Table& t) {
  if (!t.settings.Fields_Created) return 0;
  return std::min<int>(t.settings.Field_Count, t.allocated);
}

Field_Table& Active() {
  Engine& e = Form_Engine();
  if (e.table_count == 0) Form_Error(14);
  if (e.active < 1 || e.active > e.table_count) Form_Error(13);
  return *e.tables[e.active - 1];
}

bool Has_Fields(const Field_Table& t) {
  return t.settings.Fields_Created && t.allocated > 0;
}

Input_Field& Field_Of(Field_Table& t, int id) {
  return *t.fields[id - 1];
}

void Check_Placed(Field_Table& t) {
  for (int id = 1; id <= Field_Total(t); ++id) {
    const Input_Field& f = Field_Of(t, id);
    if (f.X == 0 || f.Y == 0) Form_Error(6, id);
  }
}

void Display_All(Field_Table& t) {
  for (int id = 1; id <= Field_Total(t); ++id) {
    Input_Field& f = Field_Of(t, id);
    Load(f);
    To_End(f);
    Draw(t, f, false);
  }
  t.settings.Displayed = true;
}

}  // namespace tk::forms_internal

namespace tk {

using namespace forms_internal;

// --- Tables ------------------------------------------------------------------

void Init_Forms() {
  Form_Engine() = Engine{};
}

void Create_Tables(int count) {
  Engine& e = Form_Engine();
  ++e.generation;
  e.tables_created = true;
  if (count < 1 || count > Max_Field_Tables) {
    for (auto& table : e.tables) table.reset();
    e.table_count = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    auto* table = new (std::nothrow) Field_Table;
    if (table == nullptr) Form_Error(2, 0, static_cast<long>(sizeof(Field_Table)));
    e.tables[i].reset(table);
  }
  for (int i = count; i < Max_Field_Tables; ++i) e.tables[i].reset();
  e.table_count = count;
}

void Activate_Table(int number) {
  Engine& e = Form_Engine();
  if (!e.tables_created) Form_Error(12);
  if (number < 1 || number > e.table_count) Form_Error(13);
  if (e.active != number) ++e.generation;
  e.active = number;
}

void Create_Fields(int count) {
  if (Form_Engine().table_count == 0) Create_Tables(1);
  Field_Table& t = Active();
  if (count < 1 || count > MaxInputFields) Form_Error(1, count);
  Release_Fields(t);
  for (int i = 0; i < count; ++i) {
    auto* field = new (std::nothrow) Input_Field;
    if (field == nullptr) Form_Error(2, 0, static_cast<long>(sizeof(Input_Field)));
    t.fields[i].reset(field);
  }
  t.allocated = count;
  t.settings.Field_Count = static_cast<std::uint8_t>(count);
  t.settings.Fields_Created = true;
}

void Dispose_fields() {
  Engine& e = Form_Engine();
  if (e.table_count == 0 || e.active < 1 || e.active > e.table_count ||
      !Has_Fields(*e.tables[e.active - 1])) {
    Form_Error(10);
  }
  Release_Fields(*e.tables[e.active - 1]);
}

Field_Table_Settings& Form_Settings() {
  return Active().settings;
}

const Input_Field& Field_Info(int id) {
  return Checked_Field(id);
}

void Set_Field_Colors(int hi_fore, int hi_back, int fore, int back, int msg_fore, int msg_back) {
  Field_Table_Settings& s = Active().settings;
  s.Hi_Fore = static_cast<std::uint8_t>(hi_fore);
  s.Hi_Back = static_cast<std::uint8_t>(hi_back);
  s.Fore = static_cast<std::uint8_t>(fore);
  s.Back = static_cast<std::uint8_t>(back);
  s.Msg_Fore = static_cast<std::uint8_t>(msg_fore);
  s.Msg_Back = static_cast<std::uint8_t>(msg_back);
}

void Set_Esc_Allowed(bool flag) {
  Active().settings.Esc_Allowed = flag;
}

// --- Fields ------------------------------------------------------------------

void Add_Field(int id, int up, int down, int prev, int next, int column, int row) {
  Input_Field& f = Checked_Field(id);
  if (column < 1 || column > 80 || row < 1 || row > Screen().Screen_Rows) Form_Error(6, id);
  const int count = Field_Total(Active());
  auto link = [count](std::uint8_t& slot, int value) {
    if (value >= 0 && value <= count) slot = static_cast<std::uint8_t>(value);
  };
  link(f.Up, up);
  link(f.Down, down);
  link(f.Prev, prev);
  link(f.Next, next);
  f.X = static_cast<std::uint8_t>(column);
  f.Y = static_cast<std::uint8_t>(row);
  Place_Column(f);
}

void Add_Message(int id, std::string_view text, int column, int row) {
  Engine& e = Form_Engine();
  if (e.table_count == 0 || e.active < 1 || e.active > e.table_count ||
      !Has_Fields(*e.tables[e.active - 1])) {
    Form_Error(7);
  }
  Field_Table& t = *e.tables[e.active - 1];
  if (id < 1 || id > Field_Total(t)) Form_Error(8, id);
  Input_Field& f = Field_Of(t, id);
  if (f.X == 0 || f.Y == 0) Form_Error(7);
  if (column < 0 || column > 80 || row < 1 || row > Screen().Screen_Rows) Form_Error(9, id);
  f.Message = Cut(text);
  f.Msg_X = static_cast<std::uint8_t>(column);
  f.Msg_Y = static_cast<std::uint8_t>(row);
}

void Define_String_Field(int id, std::string& variable, std::size_t capacity,
                         std::string_view picture) {
  Input_Field& f = Begin_Define(id, field_kind::String);
  f.Variable.Text = &variable;
  f.Variable.Capacity = capacity;
  Finish_Define(f, picture);
}

void Define_String_Field(int id, std::uint8_t* short_string, std::size_t capacity,
                         std::string_view picture) {
  Input_Field& f = Begin_Define(id, field_kind::String);
  f.Variable.Short_Text = short_string;
  f.Variable.Capacity = std::min<std::size_t>(capacity, 255);
  Finish_Define(f, picture);
}

void Define_Byte_Field(int id, std::uint8_t& variable, std::string_view picture,
                       std::uint8_t smallest, std::uint8_t largest) {
  Define_Whole_Field(id, field_kind::Byte, &Field_Variable::Byte, variable, picture, smallest,
                     largest);
}

void Define_Word_Field(int id, std::uint16_t& variable, std::string_view picture,
                       std::uint16_t smallest, std::uint16_t largest) {
  Define_Whole_Field(id, field_kind::Word, &Field_Variable::Word, variable, picture, smallest,
                     largest);
}

void Define_Integer_Field(int id, std::int16_t& variable, std::string_view picture,
                          std::int16_t smallest, std::int16_t largest) {
  Define_Whole_Field(id, field_kind::Integer, &Field_Variable::Integer, variable, picture, smallest,
                     largest);
}

void Define_Long_Field(int id, std::int32_t& variable, std::string_view picture,
                       std::int32_t smallest, std::int32_t largest) {
  Define_Whole_Field(id, field_kind::Long_Integer, &Field_Variable::Long_Integer, variable, picture,
                     smallest, largest);
}

void Define_Date_Field(int id, std::uint16_t& variable, std::string_view picture, int format,
                       std::uint16_t earliest, std::uint16_t latest) {
  Input_Field& f = Begin_Define(id, field_kind::Date);
  f.Variable.Word = &variable;
  f.Limits.Date_Format = static_cast<std::uint8_t>(format >= 1 && format <= 6 ? format : 1);
  f.Limits.Earliest = earliest;
  f.Limits.Latest = latest;
  Finish_Define(f, picture);
}

void Set_Field_Rules(int id, std::uint16_t options, const Char_Set& allowed,
                     const Char_Set& refused) {
  Input_Field& f = Checked_Field(id);
  const bool was_right = f.Right_Justify;
  const std::string before = f.Value;
  f.Empty_OK = (options & field_option::Empty_OK) != 0;
  f.Zero_Blank = (options & field_option::Zero_Blank) != 0;
  f.Right_Justify = (options & field_option::Right_Justify) != 0;
  f.Erase_First = (options & field_option::Erase_First) != 0;
  f.Auto_Next = (options & field_option::Auto_Next) != 0;
  f.Allowed = allowed;
  f.Refused = refused;
  Real_Rules(f);
  Load(f);
  f.Defined = true;
  if (f.Value != before || f.Right_Justify != was_right) {
    To_End(f);
  } else {
    Place_Column(f);
  }
}

// --- Errors ------------------------------------------------------------------

void Form_Error(int code, long number, long second_number) {
  const std::string n = std::to_string(number);
  std::string text;
  switch (code) {
    case 1:
      text = "Error 1: Invalid value of " + n + " in Create_Fields with a MaxInputFields of " +
             std::to_string(MaxInputFields);
      break;
    case 2:
      text = "Error 2 : Insufficient Memory on Heap. Available " + n + ". Required " +
             std::to_string(second_number);
      break;
    case 3: text = "Error 3 : Field operation not allowed before before Create_Fields"; break;
    case 4: text = "Error 4 : Field ID: " + n + " out of range"; break;
    case 5: text = "Error 5 : cannot change fields, invalid target field ID: " + n; break;
    case 6: text = "Error 6 : Invalid X or Y value defined in Add_Field ID: " + n; break;
    case 7: text = "Error 7 : Cannot Add_message before calling Add_Field"; break;
    case 8: text = "Error 8 : Cannot Add_Message, invalid Field ID: " + n; break;
    case 9: text = "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + n; break;
    case 10: text = "Error 10 : Cannot Dispose_fields, no fields exist"; break;
    case 11:
      text = "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
      break;
    case 12: text = "Error 12 : Use Create_Tables before Activate_Table"; break;
    case 13: text = "Error 13 : Cannot Activate_Table - Table outside range"; break;
    case 14: text = "Error 14 : call Create_Tables or Create_Fields first"; break;
    default: text = "Aborting"; break;
  }
  Put_Text(1, 12, 0, 7, text);
  while (!pc::Key_Available()) pc::Wait_Key_Input();
  pc::Exit_Program(10);
}

}  // namespace tk

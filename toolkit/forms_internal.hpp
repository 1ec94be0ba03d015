// The form engine's own state and the parts its five files share: the
// tables and fields (forms_tables.cpp), the values a field holds and their
// checks (forms_values.cpp), real-number fields (forms_reals.cpp), pictures,
// editing and drawing (forms_editing.cpp) and the running form
// (forms_run.cpp). Only those files include it; programs use
// toolkit/forms.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/forms.hpp"

namespace tk::forms_internal {

// The longest picture, value and message a field keeps.
inline constexpr std::size_t Max_Text = 80;
// The width of a prompt line.
inline constexpr int Prompt_Width = 80;

struct Field_Table {
  Field_Table_Settings settings;
  std::array<std::unique_ptr<Input_Field>, MaxInputFields> fields;
  int allocated = 0;
};

// The one message on screen: it belongs to the current field of the running
// form.
struct Shown_Message {
  bool shown = false;
  int x1 = 0, x2 = 0, y = 0;
  std::array<std::uint8_t, Max_Text * 2> cells{};
};

struct Engine {
  int active = 1;
  bool tables_created = false;
  int table_count = 0;
  std::array<std::unique_ptr<Field_Table>, Max_Field_Tables> tables;
  bool just_entered = false;
  // Bumped whenever tables or fields are replaced or released, or another
  // table is activated: a running form then stops touching its records.
  unsigned long generation = 0;
  Shown_Message message;
};

// The engine's state, one for the program.
Engine& Form_Engine();

// A running form.
struct Run {
  Field_Table* table = nullptr;
  unsigned long generation = 0;
  int active = 0;
  bool ended = false;
  bool aborted = false;
};

// What the check of a field found.
enum class Check_Result {
  Passed,
  Failed,
  Failed_And_Reloaded,  // the user answered the prompt with Esc: the field holds its variable again
};

// --- Tables and fields (forms_tables.cpp) ------------------------------------

std::string Cut(std::string_view text);
// The fields of the table a form may use.
int Field_Total(const Field_Table& t);
// The active table; Error 14 or 13 when there is none.
Field_Table& Active();
bool Has_Fields(const Field_Table& t);
Input_Field& Field_Of(Field_Table& t, int id);
// Loads and draws every field of the table, none highlighted.
void Display_All(Field_Table& t);
// Error 6 for the first field that Add_Field never placed.
void Check_Placed(Field_Table& t);
// The start and end of every Define_..._Field: the field gets its kind and
// loses its old variable; then its picture, rules and value.
Input_Field& Begin_Define(int id, std::uint8_t kind);
void Finish_Define(Input_Field& f, std::string_view picture);

// --- Values and checks (forms_values.cpp) ------------------------------------

// Fills the field's Value from its variable.
void Load(Input_Field& f);
// Writes the field's Value to its variable.
void Store(const Field_Table& t, const Input_Field& f);
// Beeps, or prompts on the prompt row, when the field's Value is not one its
// variable may take.
Check_Result Check(Field_Table& t, Input_Field& f);

// How a real field's text and value convert. Define_Real_Field fills the
// table in (forms_reals.cpp), so that only a program with a real field links
// the floating-point conversions and the maths library they need.
struct Real_Conversions {
  bool (*parse)(std::string_view text, double& value) = nullptr;
  std::string (*text)(double value, std::uint8_t decimals) = nullptr;
};
Real_Conversions& Real_Conversion_Table();

// --- Pictures, editing and drawing (forms_editing.cpp) -----------------------

int Count_Inputs(std::string_view picture);
int Length(const Input_Field& f);
// Places the cursor column after Cursor_Index changed.
void Place_Column(Input_Field& f);
void To_End(Input_Field& f);
void Cursor_Right(Input_Field& f);
void Cursor_Left(Input_Field& f);
void Cursor_Home(Input_Field& f);
void Delete_Key(Input_Field& f);
void Backspace_Key(Input_Field& f);
// Empties the field and its variable.
void Clear_Field(const Field_Table& t, Input_Field& f);
// A printable key typed into the current field of the running form.
void Type_Char(Run& r, std::uint8_t key);

// Picture with Value in its input positions and Pad_Char in the rest.
std::string Display_Text(const Field_Table& t, const Input_Field& f);
void Draw(const Field_Table& t, const Input_Field& f, bool highlighted);
void Show_Message(const Field_Table& t, const Input_Field& f);
void Hide_Message();
void Beep(const Field_Table& t);
// Centres the text in a line of 80 blanks, shows it on the prompt row and
// returns the key that answers it.
std::uint8_t Ask(const Field_Table& t, std::string_view text);

// --- The running form (forms_run.cpp) ----------------------------------------

// The current field; Error 5 when Current_Field names none.
Input_Field& Current(Run& r);

}  // namespace tk::forms_internal

#include "firstaid/startup.hpp"

#include "firstaid/colors.hpp"
#include "firstaid/main_menu.hpp"
#include "firstaid/phones.hpp"
#include "firstaid/topics.hpp"
#include "platform/household.hpp"
#include "toolkit/console.hpp"
#include "toolkit/screen.hpp"
#include "toolkit/toolkit.hpp"

namespace fa {

void Reset_Program_State() {
  pc::Forget_Household_Folder();
  Clear_Scheme();
  Reset_Main_Menu();
  Reset_Topics();
  Clear_Phone_Book();
  Set_Editor_Allowed(true);
  tk::Init_Toolkit();
}

int Program_Main() {
  Reset_Program_State();
  Load_Colors();
  tk::Cursor_Off();
  tk::Clear_Screen();
  Load_Colors();
  tk::Set_Text_Back(Scheme()[Screen_Back]);
  tk::Set_Text_Color(Scheme()[Screen_Fore]);
  Main_Loop();
  tk::Clear_Screen();
  return 0;
}

}  // namespace fa

#include "firstaid/command_line.hpp"
#include "firstaid/startup.hpp"
#include "platform/terminal.hpp"

int main(int argc, char** argv) {
  if (argc > 1) {
    pc::Open_Standard_Descriptors();
    return fa::Command_Line_Main(argc, argv);
  }
  return pc::Run_On_Terminal("firstaid", fa::Program_Main);
}

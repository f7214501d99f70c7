/*
 * Gives every dispatcher opcode the empty text, whatever its number.
 */
#include "framework/vst2/VSTOpcodeNames.h"

const char* VSTOpcodeStr(int)
{
  return "";
}

#pragma once
// Names of the VST 2 dispatcher opcodes for trace points. The name table is
// compiled out with the tracing.

// Always "".
const char* VSTOpcodeStr(int opCode);

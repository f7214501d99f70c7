#pragma once
// Trace points and small time utilities. Tracing is compiled out: the trace calls
// stay in place (their wording documents what each operation reports) but write
// nothing, and the framework keeps no log file.

#include <ctime>
#include <string>

// Does nothing; the arguments are never read.
void Trace(const char* funcName, int line, const char* format, ...);

// Local time as "20261205 14:07 +0100" in a buffer that the next call overwrites.
const char* CurrentTime();

bool IsWhitespace(char c);

// Lower-case copy of src into dst (which holds strlen(src) + 1 characters).
void ToLower(char* dst, const char* src);

// "[Dec 5 14:07]" from the compiler's __DATE__ and __TIME__ texts (a two-digit
// day loses the space after the month: "[Dec15 14:07]").
void CompileTimestamp(const char* date, const char* time, std::string* pStr);

// cStr + " " + the compile timestamp, in a buffer that the next call overwrites.
const char* AppendTimestamp(const char* date, const char* time, const char* cStr);

// Measures processor time, in the clock's microsecond ticks.
class Timer
{
public:
  Timer();
  // True, and the timer restarts, once more than the given time has passed since
  // the last start.
  bool Every(double seconds);

private:
  std::clock_t mStart;
};

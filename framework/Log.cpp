#include "framework/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void Trace(const char*, int, const char*, ...) {}

const char* CurrentTime()
{
  static char buf[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);

  size_t n = std::strftime(buf, 32, "%Y%m%d %H:%M ", &local);

  int offset = (local.tm_min - utc.tm_min) + (local.tm_hour - utc.tm_hour) * 60;
  const int d = local.tm_yday - utc.tm_yday;
  if (d == 1)
    offset += 1440;
  else if (d == -1)
    offset -= 1440;
  else if (d >= 2)
    offset -= 1440;  // year boundary, local behind UTC
  else if (d <= -2)
    offset += 1440;  // year boundary, local ahead of UTC

  const int absOffset = std::abs(offset);
  std::snprintf(buf + n, sizeof(buf) - n, "%c%02d%02d", offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
  return buf;
}

bool IsWhitespace(char c)
{
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

void ToLower(char* dst, const char* src)
{
  if (!dst) return;
  if (!src)
  {
    *dst = '\0';
    return;
  }
  size_t i = 0;
  for (; src[i] != '\0'; ++i)
  {
    const char c = src[i];
    dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  dst[i] = '\0';
}

void CompileTimestamp(const char* date, const char* time, std::string* pStr)
{
  if (!pStr) return;
  // "[" + the first six characters of the date without the one after the month
  // ("Dec  5 2026" gives "Dec 5", "Dec 15 2026" gives "Dec15") + " " + as much of
  // the time as fills the text to twelve characters, then "]".
  std::string text = "[" + std::string(date ? date : "").substr(0, 6);
  if (text.size() > 4) text.erase(4, 1);
  text += " ";
  text += time ? time : "";
  if (text.size() > 12) text.resize(12);
  *pStr = text + "]";
}

const char* AppendTimestamp(const char* date, const char* time, const char* cStr)
{
  static std::string result;
  std::string stamp;
  CompileTimestamp(date, time, &stamp);
  result = std::string(cStr ? cStr : "") + " " + stamp;
  return result.c_str();
}

Timer::Timer() : mStart(std::clock()) {}

bool Timer::Every(double seconds)
{
  const std::clock_t now = std::clock();
  if (static_cast<double>(now - mStart) > seconds * 1000000.0)
  {
    mStart = now;
    return true;
  }
  return false;
}

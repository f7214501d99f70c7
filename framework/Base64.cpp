/*
 * Encodes bytes as standard Base64 text and decodes it back, working in 24-bit groups of four
 * 6-bit values: kAlphabet maps values to characters and SextetOf maps characters to values.
 */
#include "framework/Base64.h"

namespace
{

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const unsigned char* data, int size)
{
  std::string out;
  if (!data || size <= 0) return out;
  out.reserve(static_cast<size_t>((size + 2) / 3) * 4);
  int i = 0;
  for (; i + 2 < size; i += 3)
  {
    // Bytes 0x01 0x02 0x03 give v = 0x010203, which splits into the values 0, 16, 8 and 3, that is
    // "AQID".
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size - i == 1)
  {
    const unsigned v = data[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  }
  else if (size - i == 2)
  {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

int Base64Decode(const char* text, unsigned char* out, int outSize)
{
  if (!text) return 0;
  int written = 0;
  unsigned bits = 0;
  int nBits = 0;
  for (const char* p = text; *p; ++p)
  {
    const int sextet = SextetOf(*p);
    if (sextet < 0) break;
    // Only the low 24 bits are kept, so bits cannot overflow on a long text; each new byte needs
    // just the newest nBits + 8 of them.
    bits = ((bits << 6) | static_cast<unsigned>(sextet)) & 0xFFFFFF;
    nBits += 6;
    // Four characters give 24 bits and three bytes, while the two characters before "==" give 12
    // bits and one byte, and their leftover 4 bits are dropped.
    if (nBits >= 8)
    {
      nBits -= 8;
      // Past outSize the text is still consumed, but nothing more is written.
      if (out && written < outSize) out[written++] = static_cast<unsigned char>((bits >> nBits) & 0xFF);
    }
  }
  return written;
}

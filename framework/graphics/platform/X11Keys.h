#pragma once
// The keys the editor knows, from X keysyms.

#include <cstdint>

#include "framework/graphics/IGraphicsTypes.h"

namespace x11keys
{

enum EKeysym : uint32_t
{
  kBackSpace = 0xff08,
  kTab = 0xff09,
  kReturn = 0xff0d,
  kEscape = 0xff1b,
  kLeft = 0xff51,
  kUp = 0xff52,
  kRight = 0xff53,
  kDown = 0xff54,
  kKeypadEnter = 0xff8d,
  kKeypadLeft = 0xff96,
  kKeypadUp = 0xff97,
  kKeypadRight = 0xff98,
  kKeypadDown = 0xff99,
  kKeypadMultiply = 0xffaa,
  kKeypadDivide = 0xffaf,
  kKeypad0 = 0xffb0,
  kKeypad9 = 0xffb9
};

// The printable ASCII character a keysym types (keypad digits and signs
// included), 0 for any other key.
inline int CharFromKeysym(uint32_t ks)
{
  if (ks >= 0x20 && ks <= 0x7e) return (int)ks;
  if (ks >= kKeypad0 && ks <= kKeypad9) return '0' + (int)(ks - kKeypad0);
  switch (ks)
  {
    case 0xffab:
      return '+';
    case 0xffad:
      return '-';
    case 0xffae:
    case 0xffac:
      return '.';
    case kKeypadMultiply:
      return '*';
    case kKeypadDivide:
      return '/';
    default:
      return 0;
  }
}

// The editor's key number (kIKeySpace ... the letters), kIKeyNone for a key
// the editor does not know.
inline int IKeyFromKeysym(uint32_t ks)
{
  switch (ks)
  {
    case kUp:
    case kKeypadUp:
      return kIKeyUp;
    case kDown:
    case kKeypadDown:
      return kIKeyDown;
    case kLeft:
    case kKeypadLeft:
      return kIKeyLeft;
    case kRight:
    case kKeypadRight:
      return kIKeyRight;
    default:
      break;
  }
  const int c = CharFromKeysym(ks);
  return c ? IKeyFromChar(c) : kIKeyNone;
}

inline bool IsCommitKey(uint32_t ks)
{
  return ks == kReturn || ks == kKeypadEnter;
}

}  // namespace x11keys

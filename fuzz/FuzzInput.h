#pragma once
// Reads a fuzz input as a stream of typed values. Past the end every read gives
// zero, so a target decodes any input, however short, without checks of its own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qvfuzz
{

class FuzzInput
{
public:
  FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(data ? size : 0) {}

  bool Empty() const { return mPos >= mSize; }
  size_t Left() const { return mSize - mPos; }

  uint8_t U8() { return Empty() ? 0 : mData[mPos++]; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bool() { return (U8() & 1) != 0; }
  float F32()
  {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  double F64()
  {
    const uint64_t bits = static_cast<uint64_t>(U32()) | (static_cast<uint64_t>(U32()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
  }
  // A value in 0 .. n - 1 (0 when n is 0).
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : U32() % n; }

  // Up to n bytes (fewer at the end).
  std::vector<uint8_t> Bytes(size_t n)
  {
    if (n > Left()) n = Left();
    std::vector<uint8_t> out(mData + mPos, mData + mPos + n);
    mPos += n;
    return out;
  }
  // Everything not read yet.
  std::vector<uint8_t> Rest() { return Bytes(Left()); }

  // A "hostile" float: every few values one of the kinds hosts get wrong, the
  // rest raw bits.
  float WildFloat()
  {
    switch (U8() % 12)
    {
      case 0:
        return __builtin_nanf("");
      case 1:
        return __builtin_inff();
      case 2:
        return -__builtin_inff();
      case 3:
        return 1e-42f;  // subnormal
      case 4:
        return -0.0f;
      case 5:
        return 3.4e38f;
      case 6:
        return static_cast<float>(U8()) / 255.0f;
      case 7:
        return static_cast<float>(static_cast<int8_t>(U8())) / 32.0f;
      default:
        return F32();
    }
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

}  // namespace qvfuzz

#pragma once
// A growable byte buffer for persisted state: typed appends at the end and
// positional reads that never leave the bytes held. Every reader takes a start
// position and returns the position after what it read, or -1; a reader given a
// negative position reads nothing, so a chain of reads fails as a whole.
// Integers and doubles are stored in the machine's (little-endian) byte order.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class ByteChunk
{
public:
  static constexpr int kGrowBy = 4096;  // storage grows in steps of this many bytes

  // Appends sizeof(T) bytes of the value. Returns the new size, or 0 when the
  // chunk cannot grow (it is then unchanged).
  template <class T>
  int Put(const T* pVal)
  {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    return PutBytes(pVal, static_cast<int>(sizeof(T)));
  }

  // Appends n raw bytes (n <= 0 appends nothing). Result as Put.
  int PutBytes(const void* pSrc, int n);

  // Appends strlen(str) as a 32-bit integer, then the characters without the
  // terminator. A null str is stored as the empty text. Result as Put.
  int PutStr(const char* str);

  // Appends all bytes of the other chunk. Result as Put.
  int PutChunk(const ByteChunk* pRHS);

  // Reads sizeof(T) bytes at startPos into the value. Returns the next position,
  // or -1 (value untouched) when they are not all inside the chunk.
  template <class T>
  int Get(T* pVal, int startPos) const
  {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    return GetBytes(pVal, static_cast<int>(sizeof(T)), startPos);
  }

  // As Get for n bytes.
  int GetBytes(void* pDst, int n, int startPos) const;

  // Reads a text stored by PutStr. A stored length of 0 leaves the string as it was
  // and returns the position after the length. A negative length, or one that runs
  // past the end, is damage: the string is left as it was and the result is -1.
  // A text stops early at a zero byte.
  int GetStr(std::string* pStr, int startPos) const;

  // Sets the size; new bytes are zero. A negative size counts as 0. Returns the new
  // size, or the old one when the chunk cannot grow.
  int Resize(int newSize);
  void Clear() { mBytes.clear(); }

  int Size() const { return static_cast<int>(mBytes.size()); }
  unsigned char* GetBytesPtr() { return mBytes.data(); }
  const unsigned char* GetBytesPtr() const { return mBytes.data(); }

  bool IsEqual(const ByteChunk& other) const { return mBytes == other.mBytes; }

private:
  bool Reserve(int64_t size);

  std::vector<unsigned char> mBytes;
};

/*
 * Keeps the chunk's bytes in one vector whose size stays within int. Every append goes through
 * Reserve, which rounds capacity up in kGrowBy steps and turns allocation failures into a false
 * result instead of an exception.
 */
#include "framework/ByteChunk.h"

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

bool ByteChunk::Reserve(int64_t size)
{
  if (size > INT_MAX) return false;
  if (static_cast<size_t>(size) <= mBytes.capacity()) return true;
  // A size of 5000 rounds to 8192; a rounded value at or past INT_MAX falls back to the exact
  // size.
  const int64_t rounded = ((size + kGrowBy - 1) / kGrowBy) * kGrowBy;
  try
  {
    mBytes.reserve(static_cast<size_t>(rounded < INT_MAX ? rounded : size));
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  catch (const std::length_error&)
  {
    return false;
  }
  return true;
}

int ByteChunk::PutBytes(const void* pSrc, int n)
{
  if (n <= 0 || !pSrc) return Size();
  const int64_t newSize = static_cast<int64_t>(mBytes.size()) + n;
  if (!Reserve(newSize)) return 0;
  const unsigned char* p = static_cast<const unsigned char*>(pSrc);
  mBytes.insert(mBytes.end(), p, p + n);
  return Size();
}

int ByteChunk::PutStr(const char* str)
{
  const size_t len = str ? std::strlen(str) : 0;
  if (len > static_cast<size_t>(INT_MAX - 4)) return 0;
  const int32_t n = static_cast<int32_t>(len);
  // Because prefix and text are reserved together, the two PutBytes calls below find the capacity
  // already there, so either both land or neither does.
  if (!Reserve(static_cast<int64_t>(mBytes.size()) + 4 + n)) return 0;
  PutBytes(&n, 4);
  return n > 0 ? PutBytes(str, n) : Size();
}

int ByteChunk::PutChunk(const ByteChunk* pRHS)
{
  if (!pRHS) return Size();
  // Inserting a vector's own range into itself may reallocate and leave the source pointing at
  // freed storage, so the bytes are copied first.
  if (pRHS == this)
  {
    const std::vector<unsigned char> copy(mBytes);
    return PutBytes(copy.data(), static_cast<int>(copy.size()));
  }
  return PutBytes(pRHS->mBytes.data(), pRHS->Size());
}

int ByteChunk::GetBytes(void* pDst, int n, int startPos) const
{
  if (startPos < 0 || n < 0 || !pDst) return -1;
  // The sum is taken in 64 bits so that a start near INT_MAX plus n cannot wrap.
  const int64_t end = static_cast<int64_t>(startPos) + n;
  if (end > static_cast<int64_t>(mBytes.size())) return -1;
  if (n > 0) std::memcpy(pDst, mBytes.data() + startPos, static_cast<size_t>(n));
  return static_cast<int>(end);
}

int ByteChunk::GetStr(std::string* pStr, int startPos) const
{
  int32_t len = 0;
  const int pos = Get(&len, startPos);
  if (pos < 0 || len < 0) return -1;
  const int64_t end = static_cast<int64_t>(pos) + len;
  if (end > static_cast<int64_t>(mBytes.size())) return -1;
  if (len > 0 && pStr)
  {
    const char* p = reinterpret_cast<const char*>(mBytes.data() + pos);
    pStr->assign(p, strnlen(p, static_cast<size_t>(len)));
  }
  // The result skips the whole stored length even when the text stopped early at a zero byte.
  return static_cast<int>(end);
}

int ByteChunk::Resize(int newSize)
{
  if (newSize < 0) newSize = 0;
  if (!Reserve(newSize)) return Size();
  mBytes.resize(static_cast<size_t>(newSize), 0);
  return Size();
}

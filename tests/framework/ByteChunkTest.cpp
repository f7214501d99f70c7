/*
 * Tests a growable byte buffer. Appends return the new size, and each Get takes a position and
 * returns the position just after what it read, or -1. Strings are stored as a native 32-bit
 * length followed by their bytes. The tests check that any read that would not fit wholly inside
 * the buffer fails and leaves its target untouched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "framework/ByteChunk.h"

// The sizes build up as follows: int32 gives 4, the double brings it to 12, the byte to 13, "abc"
// adds 4 for the length plus 3 characters to reach 20, and the two raw bytes reach 22.
TEST(ByteChunk, TypedAppendsReadBackAtTheirPositions)
{
  ByteChunk c;
  const int32_t i = -7;
  const double d = 0.25;
  const unsigned char b = 9;
  EXPECT_EQ(c.Put(&i), 4);
  EXPECT_EQ(c.Put(&d), 12);
  EXPECT_EQ(c.Put(&b), 13);
  EXPECT_EQ(c.PutStr("abc"), 20);
  EXPECT_EQ(c.PutBytes("xy", 2), 22);

  int32_t i2 = 0;
  double d2 = 0;
  unsigned char b2 = 0;
  std::string s;
  // Each read starts where the previous one ended, chaining through the positions 4, 12, 13 and
  // 20.
  int pos = c.Get(&i2, 0);
  pos = c.Get(&d2, pos);
  pos = c.Get(&b2, pos);
  pos = c.GetStr(&s, pos);
  EXPECT_EQ(pos, 20);
  EXPECT_EQ(i2, -7);
  EXPECT_EQ(d2, 0.25);
  EXPECT_EQ(b2, 9);
  EXPECT_EQ(s, "abc");
  // Native little-endian layout: the length is 03 00 00 00.
  EXPECT_EQ(0, std::memcmp(c.GetBytesPtr() + 13,
                           "\x03\x00\x00\x00"
                           "abc",
                           7));
}

// The buffer holds 8 bytes. Position 1 fails because 1 + 8 passes the end, and INT_MAX - 2 would
// overflow a plain sum.
TEST(ByteChunk, ReadsOutsideTheBytesFailAndLeaveTheValue)
{
  ByteChunk c;
  const double d = 1.5;
  c.Put(&d);
  for (int pos : {-1, -100, 1, 8, INT_MAX - 2, INT_MIN})
  {
    double v = 42.0;
    EXPECT_EQ(c.Get(&v, pos), -1) << pos;
    EXPECT_EQ(v, 42.0) << pos;
  }
  char buf[4];
  EXPECT_EQ(c.GetBytes(buf, -1, 0), -1);
  // Reading 4 bytes at position 4 ends exactly at 8, so the read is allowed.
  EXPECT_EQ(c.GetBytes(buf, 4, 4), 8);
  EXPECT_EQ(c.GetBytes(buf, 0, 8), 8);  // an empty read at the end is fine
}

// GetStr checks the stored length against the bytes that follow it. A length that is negative or
// too long fails without touching the string.
TEST(ByteChunk, GetStrRejectsDamagedLengths)
{
  struct Case
  {
    int32_t length;
    int tail;      // bytes after the length
    int expected;  // result of GetStr at 0
    const char* name;
  };
  const Case cases[] = {
      {3, 3, 7, "abc"},                              // exact
      {0, 0, 4, "keep"},                             // empty: previous text kept
      {-1, 8, -1, "keep"},                           // negative length
      {INT_MIN, 8, -1, "keep"}, {5, 3, -1, "keep"},  // runs past the end
      {INT_MAX, 3, -1, "keep"},
  };
  for (const Case& k : cases)
  {
    ByteChunk c;
    c.Put(&k.length);
    c.PutBytes("abcdefgh", k.tail);
    std::string s = "keep";
    EXPECT_EQ(c.GetStr(&s, 0), k.expected) << k.length;
    EXPECT_EQ(s, k.name) << k.length;
  }
  // A length cut off, and a negative start.
  ByteChunk c;
  // Two bytes cannot hold the 4-byte length, so the read fails.
  c.PutBytes("\x01\x00", 2);
  std::string s;
  EXPECT_EQ(c.GetStr(&s, 0), -1);
  EXPECT_EQ(c.GetStr(&s, -1), -1);
}

// All five bytes are consumed (4 + 5 = 9), but the text ends at the embedded zero byte.
TEST(ByteChunk, GetStrStopsAtAZeroByte)
{
  ByteChunk c;
  const int32_t len = 5;
  c.Put(&len);
  c.PutBytes("ab\0cd", 5);
  std::string s;
  EXPECT_EQ(c.GetStr(&s, 0), 9);
  EXPECT_EQ(s, "ab");
}

// The buffer grows from 2 to 6 bytes with zeros after the existing bytes. A negative size empties
// it.
TEST(ByteChunk, ResizeZeroFillsAndClampsNegative)
{
  ByteChunk c;
  c.PutBytes("\xff\xff", 2);
  EXPECT_EQ(c.Resize(6), 6);
  EXPECT_EQ(0, std::memcmp(c.GetBytesPtr(), "\xff\xff\0\0\0\0", 6));
  EXPECT_EQ(c.Resize(-5), 0);
  c.PutBytes("q", 1);
  c.Clear();
  EXPECT_EQ(c.Size(), 0);
}

// Appending a chunk to itself doubles it from 5 to 10 bytes. Appending null adds nothing and
// returns the current size.
TEST(ByteChunk, PutChunkAppendsAnotherAndItself)
{
  ByteChunk a, b;
  a.PutBytes("12", 2);
  b.PutBytes("345", 3);
  EXPECT_EQ(a.PutChunk(&b), 5);
  EXPECT_EQ(a.PutChunk(&a), 10);
  EXPECT_EQ(0, std::memcmp(a.GetBytesPtr(), "1234512345", 10));
  EXPECT_EQ(a.PutChunk(nullptr), 10);
}

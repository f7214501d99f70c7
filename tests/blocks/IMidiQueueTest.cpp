/*
 * Tests the MIDI queue, which keeps messages sorted by offset and keeps arrival order among equal
 * offsets. When full, the queue first reclaims space at its head freed by removed entries. Failing
 * that, it grows by a fixed step up to a cap, and when it cannot grow it rejects only the new
 * message. The helpers tag each note-on through data1 and drain the queue into (offset, tag) pairs
 * for comparison.
 */
#include "framework/IMidiQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Note-on whose data1 tags it, so arrival order can be seen.
IMidiMsg tagged(int offset, int tag)
{
  // Note-on on channel 0; the tag must fit a data byte, which is why larger tags are masked below.
  return IMidiMsg(offset, 0x90, static_cast<uint8_t>(tag), 100);
}

std::vector<std::pair<int, int>> drain(IMidiQueue& q)
{
  std::vector<std::pair<int, int>> out;
  while (!q.Empty())
  {
    out.emplace_back(q.Peek().mOffset, q.Peek().mData1);
    q.Remove();
  }
  return out;
}

using Order = std::vector<std::pair<int, int>>;

TEST(IMidiQueue, KeepsOffsetOrderAndArrivalOrderForEqualOffsets)
{
  IMidiQueue q;
  EXPECT_TRUE(q.Empty());
  // The default capacity is 1024.
  EXPECT_EQ(q.GetSize(), 1024);
  const int offsets[] = {5, 2, 5, 0};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Add(tagged(offsets[i], i)));
  EXPECT_EQ(q.ToDo(), 4);
  // Offsets 5, 2, 5, 0 carry tags 0 to 3. Offset 0 (tag 3) comes first, and the two 5s keep their
  // arrival order, tag 0 before tag 2.
  EXPECT_EQ(drain(q), (Order{{0, 3}, {2, 1}, {5, 0}, {5, 2}}));
}

TEST(IMidiQueue, InsertionCases)
{
  struct Case
  {
    std::vector<int> offsets;
    Order expected;
  };
  const Case cases[] = {
      {{3, 2, 1, 0}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {{1, 1, 0, 1, 0}, {{0, 2}, {0, 4}, {1, 0}, {1, 1}, {1, 3}}},
      {{4, 7, 5, 6}, {{4, 0}, {5, 2}, {6, 3}, {7, 1}}},
      {{2, -1, 2}, {{-1, 1}, {2, 0}, {2, 2}}},
  };
  for (const Case& c : cases)
  {
    IMidiQueue q;
    for (size_t i = 0; i < c.offsets.size(); ++i) q.Add(tagged(c.offsets[i], static_cast<int>(i)));
    EXPECT_EQ(drain(q), c.expected);
  }
}

TEST(IMidiQueue, FullQueueWithConsumedHeadIsCompactedNotGrown)
{
  // Arguments are the initial size and the growth step.
  IMidiQueue q(4, 4);
  for (int i = 0; i < 4; ++i) q.Add(tagged(i, i));
  q.Remove();
  q.Remove();
  // The two removed head slots are reused, so the size stays 4.
  EXPECT_TRUE(q.Add(tagged(1, 9)));  // goes before the queued 2 and 3
  EXPECT_EQ(q.GetSize(), 4);
  EXPECT_EQ(drain(q), (Order{{1, 9}, {2, 2}, {3, 3}}));
}

TEST(IMidiQueue, FullQueueGrowsInSteps)
{
  IMidiQueue q(4, 4);
  // The fifth message grows the capacity from 4 to 8.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(q.Add(tagged(10 - i, i)));
  EXPECT_EQ(q.GetSize(), 8);
  EXPECT_EQ(drain(q), (Order{{6, 4}, {7, 3}, {8, 2}, {9, 1}, {10, 0}}));
}

TEST(IMidiQueue, NoGrowthDropsTheNewMessageOnly)
{
  IMidiQueue q(2, 0);
  EXPECT_TRUE(q.Add(tagged(3, 0)));
  EXPECT_TRUE(q.Add(tagged(4, 1)));
  // Rejected without growth; the queued messages are unaffected.
  EXPECT_FALSE(q.Add(tagged(0, 2)));
  EXPECT_EQ(q.GetSize(), 2);
  EXPECT_EQ(drain(q), (Order{{3, 0}, {4, 1}}));
}

TEST(IMidiQueue, CapacityIsCapped)
{
  IMidiQueue q;
  // The tag is masked to seven bits so it stays a valid data byte.
  for (int i = 0; i < IMidiQueue::kMaxSize; ++i) ASSERT_TRUE(q.Add(tagged(i, i & 0x7F)));
  EXPECT_EQ(q.GetSize(), IMidiQueue::kMaxSize);
  EXPECT_FALSE(q.Add(tagged(0, 1)));
  EXPECT_FALSE(q.Add(tagged(IMidiQueue::kMaxSize, 1)));
  EXPECT_EQ(q.ToDo(), IMidiQueue::kMaxSize);
  EXPECT_EQ(q.Peek().mOffset, 0);
  for (int i = 0; i < IMidiQueue::kMaxSize; ++i)
  {
    ASSERT_EQ(q.Peek().mOffset, i);
    q.Remove();
  }
  // Draining makes room again without growing.
  EXPECT_TRUE(q.Add(tagged(0, 1)));
  EXPECT_EQ(q.GetSize(), IMidiQueue::kMaxSize);
}

TEST(IMidiQueue, CapThatIsNotAMultipleOfTheStepIsStillReached)
{
  // The third argument is the cap. A step from 4 would overshoot to 8, so growth stops at 6
  // instead.
  IMidiQueue q(4, 4, 6);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(q.Add(tagged(i, i)));
  EXPECT_EQ(q.GetSize(), 6);
  EXPECT_FALSE(q.Add(tagged(9, 9)));
}

TEST(IMidiQueue, EmptyStartGrowsOnFirstAdd)
{
  // A negative initial size gives an empty store of size 0, and the first add grows it by the 1024
  // step.
  IMidiQueue q(-5, 1024);
  EXPECT_EQ(q.GetSize(), 0);
  EXPECT_TRUE(q.Add(tagged(1, 1)));
  EXPECT_EQ(q.GetSize(), 1024);
  q.Remove();
  q.Remove();  // removing from an empty queue is harmless
  EXPECT_TRUE(q.Empty());
}

}  // namespace

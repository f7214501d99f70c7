/*
 * Tests a two-argument signal that holds (object, member function) pairs. Connect adds a pair
 * once, Emit and the call operator invoke every connected pair, and Disconnect removes one pair.
 * Listener records which of its methods ran and with what first argument, so tests can count
 * calls.
 */
#include "Quorvel/blocks/Signal2.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

struct Listener
{
  std::vector<std::pair<char, int>> calls;  // which method, first argument
  void first(int a, int) { calls.emplace_back('f', a); }
  void second(int a, int) { calls.emplace_back('s', a); }
};

struct Other
{
  int sum = 0;
  void add(int a, int b) { sum += a + b; }
};

// A pair is identified by both object and method. The same object with another method, or another
// object with the same method, counts as a new connection, which gives three here. A repeated pair
// or a repeated disconnect returns false.
TEST(Signal2, ConnectsEachPairOnceAndEmitsToAll)
{
  Listener a, b;
  Signal2<int, int> signal;
  EXPECT_TRUE(signal.Connect(&a, &Listener::first));
  EXPECT_FALSE(signal.Connect(&a, &Listener::first));
  EXPECT_TRUE(signal.Connect(&a, &Listener::second));
  EXPECT_TRUE(signal.Connect(&b, &Listener::first));
  EXPECT_EQ(signal.NumConnections(), 3);
  signal.Emit(1, 2);
  ASSERT_EQ(a.calls.size(), 2u);
  EXPECT_EQ(b.calls, (std::vector<std::pair<char, int>>{{'f', 1}}));
  EXPECT_TRUE(signal.Disconnect(&a, &Listener::second));
  EXPECT_FALSE(signal.Disconnect(&a, &Listener::second));
  // Calling the signal directly emits like Emit. Only a's remaining first method runs, so a gains
  // one call.
  signal(3, 4);
  EXPECT_EQ(a.calls.size(), 3u);
  EXPECT_EQ(a.calls.back(), std::make_pair('f', 3));
}

// One signal can hold members of unrelated classes. Other::add receives 2 and 5, making the sum 7.
TEST(Signal2, EmitsToObjectsOfDifferentClasses)
{
  Listener listener;
  Other other;
  Signal2<int, int> signal;
  EXPECT_TRUE(signal.Connect(&listener, &Listener::first));
  EXPECT_TRUE(signal.Connect(&other, &Other::add));
  EXPECT_FALSE(signal.Connect(&other, &Other::add));
  signal.Emit(2, 5);
  EXPECT_EQ(other.sum, 7);
  EXPECT_EQ(listener.calls.size(), 1u);
}

// Disconnecting from a signal with no connections returns false.
TEST(Signal2, EmptySignalEmitsNothing)
{
  Signal2<int, int> signal;
  EXPECT_EQ(signal.NumConnections(), 0);
  signal.Emit(1, 1);
  Listener listener;
  EXPECT_FALSE(signal.Disconnect(&listener, &Listener::first));
}

}  // namespace

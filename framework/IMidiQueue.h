#pragma once
// Queue of MIDI messages ordered by their sample offset. Messages with equal
// offsets keep their arrival order. The storage starts at 1024 messages, is
// compacted (the consumed head dropped) before it grows, grows in steps of
// 1024 and never shrinks.
//
// Capacity is capped at kMaxSize messages (64 KiB). A host delivers a block's
// events before the block and the receiver drains them while it runs, so a few
// hundred slots are plenty; only a queue that is filled and never drained (the
// plug-in resting in its sequencer mode while the host keeps sending notes)
// reaches the cap. From then on new messages are dropped and the queued ones
// stay as they are, so memory stays bounded and, once the queue reached its
// working size, adding never allocates again.

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "framework/IMidiMsg.h"

class IMidiQueue
{
public:
  static constexpr int kDefaultSize = 1024;
  static constexpr int kDefaultGrow = 1024;
  static constexpr int kMaxSize = 8192;

  explicit IMidiQueue(int size = kDefaultSize, int grow = kDefaultGrow, int maxSize = kMaxSize)
      : mGrow(grow > 0 ? grow : 0), mMaxSize(maxSize > 0 ? maxSize : 0)
  {
    const int wanted = size < 0 ? 0 : (size < mMaxSize ? size : mMaxSize);
    if (wanted > 0) mBuf = static_cast<IMidiMsg*>(std::malloc(sizeof(IMidiMsg) * static_cast<size_t>(wanted)));
    mSize = mBuf ? wanted : 0;
  }
  ~IMidiQueue() { std::free(mBuf); }

  // The queue owns its storage; it is neither copied nor assigned.
  IMidiQueue(const IMidiQueue&) = delete;
  IMidiQueue& operator=(const IMidiQueue&) = delete;

  // Inserts a copy in offset order, after every queued message with the same
  // offset. Returns false when the message had to be dropped (no room and no
  // growth possible); the queued messages are then unchanged.
  bool Add(const IMidiMsg& msg)
  {
    if (mBack >= mSize && !MakeRoom()) return false;
    if (!Empty() && msg.mOffset < mBuf[mBack - 1].mOffset)
    {
      int at = mFront;
      for (int i = mBack - 2; i >= mFront; --i)
      {
        if (mBuf[i].mOffset <= msg.mOffset)
        {
          at = i + 1;
          break;
        }
      }
      std::memmove(mBuf + at + 1, mBuf + at, sizeof(IMidiMsg) * static_cast<size_t>(mBack - at));
      mBuf[at] = msg;
    }
    else
    {
      mBuf[mBack] = msg;
    }
    ++mBack;
    return true;
  }

  bool Empty() const { return mFront == mBack; }
  int ToDo() const { return mBack - mFront; }            // messages queued
  int GetSize() const { return mSize; }                  // capacity in messages
  const IMidiMsg& Peek() const { return mBuf[mFront]; }  // oldest message; only when not Empty()
  void Remove()
  {
    if (!Empty()) ++mFront;
  }
  void Clear() { mFront = mBack = 0; }

private:
  static_assert(std::is_trivially_copyable<IMidiMsg>::value, "messages are moved as bytes");

  bool MakeRoom()
  {
    if (mFront > 0)
    {
      std::memmove(mBuf, mBuf + mFront, sizeof(IMidiMsg) * static_cast<size_t>(mBack - mFront));
      mBack -= mFront;
      mFront = 0;
      return true;
    }
    if (mGrow == 0) return false;
    long long newSize = (static_cast<long long>(mSize) / mGrow + 1) * mGrow;
    if (newSize > mMaxSize) newSize = mMaxSize;
    if (newSize <= mSize) return false;
    void* grown = std::realloc(mBuf, sizeof(IMidiMsg) * static_cast<size_t>(newSize));
    if (!grown) return false;
    mBuf = static_cast<IMidiMsg*>(grown);
    mSize = static_cast<int>(newSize);
    return true;
  }

  IMidiMsg* mBuf = nullptr;
  int mSize = 0;
  int mGrow;
  int mFront = 0;
  int mBack = 0;
  int mMaxSize;
};

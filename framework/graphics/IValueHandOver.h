#pragma once
// Values handed from the host's threads to the editor without a lock.
//
// Host automation reaches the editor on whatever thread the host automates on,
// often its audio thread, while the editor may be drawing on another. The
// sender only stores the latest value of a slot and marks it pending (two
// atomic stores: never a lock, never an allocation); the editor takes the
// pending values over under its own lock when it next runs. A slot keeps only
// the newest value, which is all a control shows.
//
// Slots come in chunks that are published once and never move or go away
// before the hand-over does, so the table can grow on the editor's side (a
// control attached) while a sender writes into it.

#include <atomic>
#include <memory>

class IValueHandOver
{
public:
  // Room for up to kChunkSize * kMaxChunks slots.
  static constexpr int kChunkSize = 64;
  static constexpr int kMaxChunks = 1024;

  explicit IValueHandOver(int nSlots = 0);
  ~IValueHandOver();
  IValueHandOver(const IValueHandOver&) = delete;
  IValueHandOver& operator=(const IValueHandOver&) = delete;

  // Makes slots 0 .. n - 1 available. Called by the receiving side only; may
  // allocate. False when n is beyond the table's room.
  bool Reserve(int n);
  // Any thread: stores value for slot i. False (nothing stored) when the slot
  // does not exist.
  bool Post(int i, double value);
  // Receiving side: f(slot, value) for every pending slot in ascending order,
  // each marked taken before its value is read; a value posted while this runs
  // is either taken now or stays pending for the next call.
  template <typename F>
  void Drain(F&& f)
  {
    if (!mAnyPending.exchange(false, std::memory_order_acq_rel)) return;
    for (int c = 0; c < kMaxChunks; ++c)
    {
      Chunk* chunk = mChunks[c].load(std::memory_order_acquire);
      if (!chunk) break;
      for (int k = 0; k < kChunkSize; ++k)
      {
        Slot& s = chunk->slots[k];
        if (s.pending.load(std::memory_order_relaxed) && s.pending.exchange(false, std::memory_order_acq_rel))
          f(c * kChunkSize + k, s.value.load(std::memory_order_relaxed));
      }
    }
  }
  // Receiving side: forgets every pending value.
  void Discard()
  {
    Drain([](int, double) {});
  }

private:
  struct Slot
  {
    std::atomic<double> value{0.0};
    std::atomic<bool> pending{false};
  };
  struct Chunk
  {
    Slot slots[kChunkSize];
  };
  static_assert(std::atomic<double>::is_always_lock_free, "automation must never wait for a lock");

  std::unique_ptr<std::atomic<Chunk*>[]> mChunks;
  std::atomic<bool> mAnyPending{false};
};

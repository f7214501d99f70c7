#pragma once
// A set of two-argument callbacks emitted together. Each (object, member
// function) pair is connected at most once; emitting calls them in the set's
// order (object address first). The set owns its nodes.

#include <new>
#include <set>

#include "Quorvel/blocks/Delegate2.h"

template <typename A1, typename A2>
class Signal2
{
public:
  // Returns false if the pair was connected already or no memory was left.
  template <class T>
  bool Connect(T* object, void (T::*method)(A1, A2))
  {
    try
    {
      return mDelegates.insert(Delegate2<A1, A2>(object, method)).second;
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
  }

  template <class T>
  bool Disconnect(T* object, void (T::*method)(A1, A2))
  {
    return mDelegates.erase(Delegate2<A1, A2>(object, method)) > 0;
  }

  // Callbacks must not disconnect themselves while the signal is emitted.
  void Emit(A1 a1, A2 a2) const
  {
    for (const Delegate2<A1, A2>& delegate : mDelegates) delegate(a1, a2);
  }
  void operator()(A1 a1, A2 a2) const { Emit(a1, a2); }

  int NumConnections() const { return static_cast<int>(mDelegates.size()); }

private:
  std::set<Delegate2<A1, A2>> mDelegates;
};

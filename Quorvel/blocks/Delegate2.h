#pragma once
// A callable (object, member function taking two arguments) pair. Delegates
// order by object address first, then by the member function, so a set of them
// can tell whether a pair is already connected.

#include <cstring>
#include <functional>

template <typename A1, typename A2>
class Delegate2
{
public:
  template <class T>
  Delegate2(T* object, void (T::*method)(A1, A2)) : mObject(object), mInvoke(&invoke<T>)
  {
    using Method = void (T::*)(A1, A2);
    static_assert(sizeof(Method) <= sizeof(mMethod), "member function pointer does not fit");
    std::memset(mMethod, 0, sizeof(mMethod));
    std::memcpy(mMethod, &method, sizeof(Method));
  }

  void operator()(A1 a1, A2 a2) const { mInvoke(mObject, mMethod, a1, a2); }

  bool operator<(const Delegate2& other) const
  {
    if (mObject != other.mObject) return std::less<const void*>()(mObject, other.mObject);
    const int byMethod = std::memcmp(mMethod, other.mMethod, sizeof(mMethod));
    if (byMethod != 0) return byMethod < 0;
    // Same object and the same bits, but a member of another class.
    return std::memcmp(&mInvoke, &other.mInvoke, sizeof(Invoker)) < 0;
  }
  bool operator==(const Delegate2& other) const { return !(*this < other) && !(other < *this); }

private:
  using Invoker = void (*)(void*, const unsigned char*, A1, A2);

  template <class T>
  static void invoke(void* object, const unsigned char* stored, A1 a1, A2 a2)
  {
    using Method = void (T::*)(A1, A2);
    Method method;
    std::memcpy(&method, stored, sizeof(Method));
    (static_cast<T*>(object)->*method)(a1, a2);
  }

  void* mObject;
  // Big enough for a member function pointer of any class on the ABIs we build for.
  alignas(void*) unsigned char mMethod[4 * sizeof(void*)];
  Invoker mInvoke;
};

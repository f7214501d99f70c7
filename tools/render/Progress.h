#pragma once
// A progress bar on standard error, shown only when standard error is a
// terminal and the render has already taken more than a second, so quick
// renders and redirected output stay clean.

#include <chrono>
#include <cstdio>

namespace qvrender
{

class ProgressBar
{
public:
  explicit ProgressBar(bool allowed);
  void Update(long long done, long long total);
  void Finish();

private:
  bool mAllowed;
  bool mShown = false;
  std::chrono::steady_clock::time_point mStart;
  std::chrono::steady_clock::time_point mLastDraw;
};

}  // namespace qvrender

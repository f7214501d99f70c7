#pragma once
// A progress line on standard error, shown only when standard error is a
// terminal and the render has already taken more than a second, so quick
// renders and redirected output stay clean. It shows how far the render is,
// its speed as a multiple of real time, and the time it still needs.

#include <chrono>
#include <cstdio>
#include <string>

namespace qvrender
{

// The line's text: frames done of total (total < 0: not known) at the sample
// rate, after 'elapsed' seconds of work.
std::string FormatProgress(long long done, long long total, double elapsed, double sampleRate);

class ProgressBar
{
public:
  ProgressBar(bool allowed, double sampleRate);
  void Update(long long done, long long total);
  void Finish();

private:
  bool mAllowed;
  bool mShown = false;
  double mSampleRate;
  std::chrono::steady_clock::time_point mStart;
  std::chrono::steady_clock::time_point mLastDraw;
};

}  // namespace qvrender

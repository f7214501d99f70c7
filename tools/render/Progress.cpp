#include "tools/render/Progress.h"

#include <unistd.h>

namespace qvrender
{

ProgressBar::ProgressBar(bool allowed)
    : mAllowed(allowed && isatty(STDERR_FILENO)), mStart(std::chrono::steady_clock::now()), mLastDraw(mStart)
{
}

void ProgressBar::Update(long long done, long long total)
{
  if (!mAllowed || total <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - mStart < std::chrono::seconds(1)) return;
  if (mShown && now - mLastDraw < std::chrono::milliseconds(100) && done < total) return;
  mLastDraw = now;
  mShown = true;
  constexpr int kWidth = 40;
  const double f = static_cast<double>(done) / static_cast<double>(total);
  const int filled = static_cast<int>(f * kWidth);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\rrendering [%s] %3d%%", bar, static_cast<int>(f * 100.0));
  std::fflush(stderr);
}

void ProgressBar::Finish()
{
  if (!mShown) return;
  std::fprintf(stderr, "\n");
  mShown = false;
}

}  // namespace qvrender

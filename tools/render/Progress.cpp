/*
 * Builds a one-line progress text from frames done, the total, elapsed time and the sample rate,
 * and redraws it in place on standard error using a carriage return. ProgressBar records when it
 * started and when it last drew; Update throttles the drawing and hands the formatting to
 * FormatProgress. Finish prints a newline only if a line was drawn, so it belongs once after the
 * last Update, before anything else goes to standard error.
 */
#include "tools/render/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvrender
{
namespace
{

std::string Clock(double seconds)
{
  // Rounds to the nearest whole second and clamps negatives to zero: 3725.4 s prints 1:02:05 and
  // 65 s prints 1:05.
  const long long s = static_cast<long long>(std::max(0.0, std::floor(seconds + 0.5)));
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

}  // namespace

std::string FormatProgress(long long done, long long total, double elapsed, double sampleRate)
{
  const double audio = sampleRate > 0 ? done / sampleRate : 0.0;
  const double speed = elapsed > 0 ? audio / elapsed : 0.0;
  char speedText[32];
  std::snprintf(speedText, sizeof speedText, "%.0fx real time", speed);
  if (total <= 0) return "rendering " + Clock(audio) + " of audio, " + speedText;
  constexpr int kWidth = 30;
  // Capped at 1 so a done count past the total fills the bar no further; 450 of 1000 frames fills
  // 13 of the 30 cells and shows 45%.
  const double f = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  const int filled = static_cast<int>(f * kWidth);
  std::string bar(static_cast<size_t>(kWidth), '-');
  for (int i = 0; i < filled; ++i) bar[static_cast<size_t>(i)] = '#';
  // Audio still to render, in seconds, divided by the speed: 88200 frames left at 44100 Hz,
  // rendering at 4x real time, leaves 0.5 s.
  const double left = (speed > 0 && sampleRate > 0) ? (total - done) / sampleRate / speed : 0.0;
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%%", static_cast<int>(f * 100.0));
  return "rendering [" + bar + "] " + pct + "  " + speedText + ", " + Clock(left) + " left";
}

ProgressBar::ProgressBar(bool allowed, double sampleRate)
    : mAllowed(allowed && isatty(STDERR_FILENO)),
      mSampleRate(sampleRate),
      mStart(std::chrono::steady_clock::now()),
      mLastDraw(mStart)
{
}

void ProgressBar::Update(long long done, long long total)
{
  if (!mAllowed) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - mStart < std::chrono::seconds(1)) return;
  // After the first draw, redraws at most every 200 ms, except once done reaches a known total, so
  // the line can still end at 100%.
  if (mShown && now - mLastDraw < std::chrono::milliseconds(200) && (total < 0 || done < total)) return;
  mLastDraw = now;
  mShown = true;
  const double elapsed = std::chrono::duration<double>(now - mStart).count();
  // Cleared to the end of the line: the text may be shorter than the last one.
  std::fprintf(stderr, "\r%s\x1b[K", FormatProgress(done, total, elapsed, mSampleRate).c_str());
  std::fflush(stderr);
}

void ProgressBar::Finish()
{
  if (!mShown) return;
  std::fprintf(stderr, "\n");
  mShown = false;
}

}  // namespace qvrender

#pragma once
// The conversions between a 32-bit host's sample buffers and the render loop's
// doubles, run on every block of 32-bit processing. The same numbers whatever
// the processor: where it has AVX, eight samples are converted at a time,
// elsewhere four (SSE2) or one.

// The ways to convert: every one gives the same numbers. The best one the
// processor can run is the default; tests run each of them. (Eight at a time
// with AVX was tried and dropped: switching the vector width with every small
// block cost more than it saved.)
enum class HostFloatsPath
{
  kOneByOne,
  kSSE2  // in vectors of two and four
};
HostFloatsPath BestHostFloatsPath();
bool CanRun(HostFloatsPath path);

// n floats from the host as doubles; exact (every float, a subnormal one too,
// is a normal double). A path the processor cannot run counts as one by one.
void HostFloatsToDoubles(const float* src, double* dst, int n, HostFloatsPath path = BestHostFloatsPath());

// n doubles converted to float into the host's buffer, or added to what it holds.
// A result that would be subnormal is handed over as a zero of its sign: a host
// that sums or processes it further would otherwise crawl through denormal
// arithmetic on decay tails.
void DoublesToHostFloats(const double* src, float* dst, int n, bool accumulate,
                         HostFloatsPath path = BestHostFloatsPath());

// Costs of the raster operations the editor leans on: whole-surface blits
// (against memcpy of the same rows), blended blits per pixel, bilinear
// scaling and rotation per pixel, and text per glyph.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_Font.h"

namespace
{

// The editor's surface size.
const int kW = 664, kH = 472;

void fillPattern(RAS_IBitmap& b)
{
  for (int y = 0; y < b.getHeight(); ++y)
    for (int x = 0; x < b.getWidth(); ++x)
      RAS_RowPtr(&b, y)[x] = RAS_MakePixel((x * 7 + y) & 255, x & 255, y & 255, (x ^ y) & 255);
}

// Like a knob picture: opaque inside, transparent around, soft at the rim.
void fillDisc(RAS_IBitmap& b)
{
  const double c = b.getWidth() / 2.0, r = c - 2.0;
  for (int y = 0; y < b.getHeight(); ++y)
    for (int x = 0; x < b.getWidth(); ++x)
    {
      const double d = std::hypot(x + 0.5 - c, y % b.getWidth() + 0.5 - c);
      const int a = d < r ? 255 : (d < r + 1.0 ? (int)(255 * (r + 1.0 - d)) : 0);
      RAS_RowPtr(&b, y)[x] = RAS_MakePixel(a, x * 4 & 255, y * 3 & 255, 90);
    }
}

void BM_MemcpyRows(benchmark::State& state)
{
  RAS_SysBitmap src(kW, kH), dst(kW, kH);
  fillPattern(src);
  for (auto _ : state)
  {
    for (int y = 0; y < kH; ++y) std::memcpy(RAS_RowPtr(&dst, y), RAS_RowPtr(&src, y), kW * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_MemcpyRows);

void BM_Blit(benchmark::State& state)
{
  const int mode = (int)state.range(0);
  const float alpha = (float)state.range(1) / 100.0f;
  RAS_SysBitmap src(kW, kH), dst(kW, kH);
  fillPattern(src);
  fillPattern(dst);
  for (auto _ : state)
  {
    RAS_Blit(&dst, &src, 0, 0, nullptr, alpha, mode);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
// Arguments: mode word, weight in percent.
BENCHMARK(BM_Blit)
    ->ArgNames({"mode", "alpha%"})
    ->Args({RAS_BLIT_COPY, 100})                                     // opaque copy: whole rows
    ->Args({RAS_BLIT_COPY, 50})                                      // half mix: 32-bit words
    ->Args({RAS_BLIT_COPY, 70})                                      // weighted copy
    ->Args({RAS_BLIT_USE_SOURCE_ALPHA, 100})                         // alpha blit, full weight
    ->Args({RAS_BLIT_USE_SOURCE_ALPHA, 70})                          // alpha blit, weighted
    ->Args({RAS_BLIT_ADD, 100})                                      // add
    ->Args({RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_ADD, 100})          // add with source alpha
    ->Args({RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_COLORDODGE, 100});  // colour dodge

void BM_Scaled(benchmark::State& state)
{
  const int mode = (int)state.range(0);
  RAS_MemBitmap src(48, 48 * 16), dst(kW, kH);
  fillDisc(src);
  for (auto _ : state)
  {
    // A knob frame enlarged twice over.
    RAS_BlitScaled(&dst, &src, 10, 10, 96, 96, 0, 48, 48, 48, 1.0f, mode);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 96 * 96);
}
BENCHMARK(BM_Scaled)
    ->ArgName("mode")
    ->Arg(RAS_BLIT_USE_SOURCE_ALPHA)
    ->Arg(RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_FILTER_BILINEAR);

void BM_Rotated(benchmark::State& state)
{
  const int mode = (int)state.range(0);
  RAS_MemBitmap src(64, 64), dst(kW, kH);
  fillDisc(src);
  double angle = 0.0;
  for (auto _ : state)
  {
    RAS_RotateBlit(&dst, &src, 100, 100, 64, 64, angle, true, 1.0f, mode);
    angle += 0.01;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_Rotated)
    ->ArgName("mode")
    ->Arg(RAS_BLIT_USE_SOURCE_ALPHA)
    ->Arg(RAS_BLIT_USE_SOURCE_ALPHA | RAS_BLIT_FILTER_BILINEAR);

void BM_FillRect(benchmark::State& state)
{
  RAS_SysBitmap dst(kW, kH);
  for (auto _ : state)
  {
    RAS_FillRect(&dst, 0, 0, kW, kH, RAS_MakePixel(200, 10, 20, 30), 1.0f, RAS_BLIT_USE_SOURCE_ALPHA);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FillRect);

void BM_Text(benchmark::State& state)
{
  std::unique_ptr<RAS_Font> font(RAS_Font::Create("Monaco", (int)state.range(0), 400, false, 0));
  if (!font)
  {
    state.SkipWithError("no font");
    return;
  }
  RAS_SysBitmap dst(kW, kH);
  font->SetTextColor(RAS_MakePixel(255, 255, 255, 255));
  const char* text = "Amp Attack 12.5 ms";  // 18 glyphs
  for (auto _ : state)
  {
    RECT r = {10, 10, 300, 40};
    font->DrawText(&dst, text, -1, &r, RAS_DT_CENTER);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 18);
}
BENCHMARK(BM_Text)->ArgName("height")->Arg(10)->Arg(24);

}  // namespace

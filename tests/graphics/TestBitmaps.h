#pragma once
// The bitmaps of tests/graphics/data, compiled into the test program as its
// resources, with the ids the tests load them under.

namespace gfxtest
{

struct TestBitmap
{
  int id;
  const char* name;
  int frames;
};

constexpr TestBitmap kBackground = {1, "img/background.png", 1};
constexpr TestBitmap kKnob30 = {2, "img/knob30.png", 30};
constexpr TestBitmap kSwitch2 = {3, "switch2.png", 2};
constexpr TestBitmap kSwitch3 = {4, "other/dir/switch3.PNG", 3};
constexpr TestBitmap kFrames4 = {5, "frames4.png", 4};
constexpr TestBitmap kButton2 = {6, "button2.png", 2};
constexpr TestBitmap kLed2 = {7, "led2.png", 2};
constexpr TestBitmap kRadio2 = {8, "radio2.png", 2};
constexpr TestBitmap kFaderHandle = {9, "fader_handle.png", 1};
constexpr TestBitmap kRotater = {10, "rotater.png", 1};
constexpr TestBitmap kMaskBase = {11, "mask_base.png", 1};
constexpr TestBitmap kMaskMask = {12, "mask_mask.png", 1};
constexpr TestBitmap kMaskTop = {13, "mask_top.png", 1};
constexpr TestBitmap kSelector = {14, "selector.png", 1};
constexpr TestBitmap kGlyphs = {15, "glyphs.png", 96};

}  // namespace gfxtest

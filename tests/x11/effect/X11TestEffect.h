#pragma once
// The layout and diagnostics of the X11 test effect (X11TestEffect.cpp),
// shared with the tests that drive it.

namespace x11effect
{

enum EParams
{
  kStep = 0,      // bool, switch
  kLevel = 1,     // 0..1, knob (gearing 4), default 0.5
  kPush = 2,      // bool, contact button
  kMode = 3,      // enum Low / Mid / High, a switch opening its menu
  kOffset = 4,    // -10..10, knob whose right click opens the typed-value field
  kSlowDraw = 5,  // bool, a block that draws slowly while on
  kNumParams = 6
};

constexpr int kWidth = 320, kHeight = 240;
constexpr int kStepX = 20, kStepY = 20, kStepW = 32, kStepH = 16;
constexpr int kLevelX = 80, kLevelY = 20, kKnobSize = 48;
constexpr int kPushX = 150, kPushY = 20, kPushW = 40, kPushH = 24;
constexpr int kModeX = 20, kModeY = 100;
constexpr int kOffsetX = 80, kOffsetY = 100;
constexpr int kLights = 4, kLightX = 200, kLightY = 200, kLightStep = 16, kLightSize = 12;

// Key numbers of effGetMidiKeyName that answer with the effect's state.
enum EDiag
{
  kDiagIdle = -1,      // OnIdle calls
  kDiagEditor = -2,    // "ticks presentations shared-memory open"
  kDiagDraw = -3,      // "in-slow-draw slow-draws-finished"
  kDiagLocked = -4,    // 1 if the plug-in was ever called with the editor's lock held
  kDiagTextEntry = -5  // 1 while a typed-value field is open
};

}  // namespace x11effect

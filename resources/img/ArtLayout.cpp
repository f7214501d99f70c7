/*
 * Builds the two tables the artwork is drawn from. kBitmaps takes each bitmap's file name and
 * frame count from the editor's kEditorBitmaps and adds the frame size the painters draw to.
 * kControls takes each parameter's position and bitmap from parameterProperties and kParamControls
 * and adds a label and its side.
 */
#include "resources/img/ArtLayout.h"

#include <cstring>

namespace art
{
namespace
{

// The editor's name without its directory (the file the editor finds).
const char* FileName(const char* path)
{
  // Keeps the part after the last slash. A path with no slash is returned whole, so "img/knob.png"
  // gives "knob.png".
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

BitmapSpec Spec(BitmapId id, int w, int h)
{
  // Only the name and frame count come from the editor's table. w and h are the artwork's own.
  return {FileName(kEditorBitmaps[id].name), kEditorBitmaps[id].frames, w, h};
}

Placement At(int param, const char* label, LabelAt at)
{
  // param must be below kNumParams. The bitmap index is cast straight to BitmapId.
  return {parameterProperties[param].x, parameterProperties[param].y,
          static_cast<BitmapId>(kParamControls[param].bitmap), label, at};
}

}  // namespace

// The array is filled by position, not by id. Since lookups use kBitmaps[id], these rows must stay
// in BitmapId order.
const BitmapSpec kBitmaps[kNumBitmaps] = {
    Spec(kBackground, kEditorW, kEditorH),
    Spec(kKnob, 64, 64),
    Spec(kBigButton, 64, 64),
    Spec(kSelector, 34, 72),
    Spec(kSwitch, 32, 20),
    Spec(kStepSwitch, 28, 30),
    Spec(kLed, 22, 18),
    Spec(kRateKnob, 64, 64),
    Spec(kSpeedKnob, 32, 42),
    Spec(kIntervalKnob, 32, 42),
    Spec(kNoteLenKnob, 32, 42),
};

// Row i must call At(i, ...) so that kControls[i] describes parameter i. Rows 20..35 carry no
// label.
const Placement kControls[kNumParams] = {
    At(0, "ATTACK", LabelAt::Above),     At(1, "DECAY", LabelAt::Above),       At(2, "SUSTAIN", LabelAt::Above),
    At(3, "RELEASE", LabelAt::Above),    At(4, "ATTACK", LabelAt::Above),      At(5, "DECAY", LabelAt::Above),
    At(6, "SUSTAIN", LabelAt::Above),    At(7, "RELEASE", LabelAt::Above),     At(8, "CUTOFF", LabelAt::Above),
    At(9, "RESONANCE", LabelAt::Above),  At(10, "DEPTH", LabelAt::Above),      At(11, "RATE", LabelAt::Above),
    At(12, "TRIPLE", LabelAt::Above),    At(13, "DEPTH", LabelAt::Above),      At(14, "RATE", LabelAt::Above),
    At(15, "TRIPLE", LabelAt::Above),    At(16, "PUSH!!", LabelAt::Below),     At(17, "TYPE", LabelAt::Below),
    At(18, "WAVE", LabelAt::Below),      At(19, "WAVE", LabelAt::Below),       At(20, nullptr, LabelAt::Above),
    At(21, nullptr, LabelAt::Above),     At(22, nullptr, LabelAt::Above),      At(23, nullptr, LabelAt::Above),
    At(24, nullptr, LabelAt::Above),     At(25, nullptr, LabelAt::Above),      At(26, nullptr, LabelAt::Above),
    At(27, nullptr, LabelAt::Above),     At(28, nullptr, LabelAt::Above),      At(29, nullptr, LabelAt::Above),
    At(30, nullptr, LabelAt::Above),     At(31, nullptr, LabelAt::Above),      At(32, nullptr, LabelAt::Above),
    At(33, nullptr, LabelAt::Above),     At(34, nullptr, LabelAt::Above),      At(35, nullptr, LabelAt::Above),
    At(36, "MIDI MODE", LabelAt::Above), At(37, "NOTE LEN", LabelAt::Below),   At(38, "INTERVAL", LabelAt::Below),
    At(39, "SPEED", LabelAt::Above),     At(40, "ENV AMOUNT", LabelAt::Above), At(41, "DRY / WET", LabelAt::Above),
};

}  // namespace art

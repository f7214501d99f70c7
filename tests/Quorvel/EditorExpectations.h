#pragma once
// What the editor must look like, written down here on its own (not read from
// the plug-in's layout tables): the bitmaps by resource id with their files and
// frame counts, and for every parameter its control's place, class, bitmap and
// gearing. The tests compare the built editor with this.

namespace qvtest
{

constexpr int kEditorW = 664;
constexpr int kEditorH = 472;
constexpr int kParams = 42;
constexpr int kLights = 16;
constexpr int kFirstLight = 1;                   // control index of step light 0
constexpr int kFirstParamControl = 1 + kLights;  // control index of parameter 0
constexpr int kControls = kFirstParamControl + kParams;

struct ExpectedBitmap
{
  int id;
  const char* file;  // in resources/img
  int frames;
};

// In load order.
constexpr ExpectedBitmap kExpectedBitmaps[] = {
    {105, "QuorvelGUI10.png", 1},
    {101, "knob_64_white1.png", 30},
    {104, "big_button.png", 2},
    {106, "XV VFader.png", 3},
    {109, "S_Button-1.png", 2},
    {111, "Prophet 5 Button mini .png", 2},
    {112, "Green LED.png", 2},
    {113, "knob_64_white1 8 step.png", 8},
    {118, "mixer_blue_9_steps.png", 9},
    {119, "mixer_blue_15_steps.png", 15},
    {120, "mixer_blue_cont_steps.png", 64},
};
constexpr int kBackgroundId = 105;
constexpr int kLightId = 112;

inline const ExpectedBitmap* BitmapById(int id)
{
  for (const ExpectedBitmap& b : kExpectedBitmaps)
    if (b.id == id) return &b;
  return nullptr;
}

enum ExpectedClass
{
  kKnobMulti,
  kSwitch,
  kContact
};

struct ExpectedControl
{
  const char* name;
  int x, y;
  ExpectedClass cls;
  int bitmapId;
  double gearing;  // knobs
};

constexpr ExpectedControl kExpectedControls[kParams] = {
    {"Amplitude Attack", 58, 177, kKnobMulti, 101, 4.0},
    {"Amplitude Decay", 130, 177, kKnobMulti, 101, 4.0},
    {"Amplitude Sustain", 202, 177, kKnobMulti, 101, 4.0},
    {"Amplitude Release", 274, 177, kKnobMulti, 101, 4.0},
    {"Filter Attack", 58, 289, kKnobMulti, 101, 4.0},
    {"Filter Decay", 130, 289, kKnobMulti, 101, 4.0},
    {"Filter Sustain", 202, 289, kKnobMulti, 101, 4.0},
    {"Filter Release", 274, 289, kKnobMulti, 101, 4.0},
    {"Filter Cutoff", 58, 65, kKnobMulti, 101, 4.0},
    {"Filter Resonance", 130, 65, kKnobMulti, 101, 4.0},
    {"LFO Depth", 378, 177, kKnobMulti, 101, 4.0},
    {"LFO Rate", 450, 177, kKnobMulti, 113, 4.0},
    {"LFO Triple", 500, 154, kSwitch, 109, 0.0},
    {"LFO Filter Depth", 378, 289, kKnobMulti, 101, 4.0},
    {"LFO Filter Rate", 450, 289, kKnobMulti, 113, 4.0},
    {"LFO Filter Triple", 500, 266, kSwitch, 109, 0.0},
    {"Push!!", 372, 26, kContact, 104, 0.0},
    {"Filter Type", 278, 30, kKnobMulti, 106, 1.0},
    {"LFO Amp Type", 535, 147, kKnobMulti, 106, 1.0},
    {"LFO Filter Type", 535, 259, kKnobMulti, 106, 1.0},
    {"Step Seq 1", 23, 420, kSwitch, 111, 0.0},
    {"Step Seq 2", 55, 420, kSwitch, 111, 0.0},
    {"Step Seq 3", 87, 420, kSwitch, 111, 0.0},
    {"Step Seq 4", 119, 420, kSwitch, 111, 0.0},
    {"Step Seq 5", 151, 420, kSwitch, 111, 0.0},
    {"Step Seq 6", 183, 420, kSwitch, 111, 0.0},
    {"Step Seq 7", 215, 420, kSwitch, 111, 0.0},
    {"Step Seq 8", 247, 420, kSwitch, 111, 0.0},
    {"Step Seq 9", 279, 420, kSwitch, 111, 0.0},
    {"Step Seq 10", 311, 420, kSwitch, 111, 0.0},
    {"Step Seq 11", 343, 420, kSwitch, 111, 0.0},
    {"Step Seq 12", 375, 420, kSwitch, 111, 0.0},
    {"Step Seq 13", 407, 420, kSwitch, 111, 0.0},
    {"Step Seq 14", 439, 420, kSwitch, 111, 0.0},
    {"Step Seq 15", 471, 420, kSwitch, 111, 0.0},
    {"Step Seq 16", 503, 420, kSwitch, 111, 0.0},
    {"Step On Off", 501, 71, kSwitch, 109, 0.0},
    {"Seq Note Len", 534, 410, kKnobMulti, 120, 4.0},
    {"Arp Intervall", 604, 412, kKnobMulti, 119, 4.0},
    {"Arp Speed", 572, 380, kKnobMulti, 118, 4.0},
    {"Filter Envelope", 202, 65, kKnobMulti, 101, 4.0},
    {"Dry Wet", 552, 69, kKnobMulti, 101, 4.0},
};

// Step light i sits here.
inline int LightX(int i)
{
  return 26 + 32 * i;
}
constexpr int kLightY = 402;

}  // namespace qvtest

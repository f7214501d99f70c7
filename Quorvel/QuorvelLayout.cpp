#include "Quorvel/QuorvelLayout.h"

const EditorBitmap kEditorBitmaps[kNumEditorBitmaps] = {
    {105, "resources/img/QuorvelGUI10.png", 1},
    {101, "resources/img/knob_64_white1.png", 30},
    {104, "resources/img/big_button.png", 2},
    {106, "resources/img/XV VFader.png", 3},
    {109, "resources/img/S_Button-1.png", 2},
    {111, "resource/img/Prophet 5 Button mini .png", 2},
    {112, "resource/img/Green LED.png", 2},
    {113, "knob_64_white1 8 step.png", 8},
    {118, "resource/img/mixer_blue_9_steps.png", 9},
    {119, "resource/img/mixer_blue_15_steps.png", 15},
    {120, "resource/img/mixer_blue_cont_steps.png", 64},
};

namespace
{

constexpr ParamControl kKnob = {kCtrlKnobMulti, kBmpKnob, 4.0};
constexpr ParamControl kRateKnob = {kCtrlKnobMulti, kBmpRateKnob, 4.0};
constexpr ParamControl kSelector = {kCtrlKnobMulti, kBmpTypeSelector, 1.0};
constexpr ParamControl kSwitch = {kCtrlSwitch, kBmpSwitch, 0.0};
constexpr ParamControl kStep = {kCtrlSwitch, kBmpStepSwitch, 0.0};
constexpr ParamControl kButton = {kCtrlContact, kBmpBigButton, 0.0};

}  // namespace

const ParamControl kParamControls[kNumParams] = {
    kKnob,                                      // Amplitude Attack
    kKnob,                                      // Amplitude Decay
    kKnob,                                      // Amplitude Sustain
    kKnob,                                      // Amplitude Release
    kKnob,                                      // Filter Attack
    kKnob,                                      // Filter Decay
    kKnob,                                      // Filter Sustain
    kKnob,                                      // Filter Release
    kKnob,                                      // Filter Cutoff
    kKnob,                                      // Filter Resonance
    kKnob,                                      // LFO Depth
    kRateKnob,                                  // LFO Rate
    kSwitch,                                    // LFO Triple
    kKnob,                                      // LFO Filter Depth
    kRateKnob,                                  // LFO Filter Rate
    kSwitch,                                    // LFO Filter Triple
    kButton,                                    // Push!!
    kSelector,                                  // Filter Type
    kSelector,                                  // LFO Amp Type
    kSelector,                                  // LFO Filter Type
    kStep,                                      // Step Seq 1
    kStep,                                      // Step Seq 2
    kStep,                                      // Step Seq 3
    kStep,                                      // Step Seq 4
    kStep,                                      // Step Seq 5
    kStep,                                      // Step Seq 6
    kStep,                                      // Step Seq 7
    kStep,                                      // Step Seq 8
    kStep,                                      // Step Seq 9
    kStep,                                      // Step Seq 10
    kStep,                                      // Step Seq 11
    kStep,                                      // Step Seq 12
    kStep,                                      // Step Seq 13
    kStep,                                      // Step Seq 14
    kStep,                                      // Step Seq 15
    kStep,                                      // Step Seq 16
    kSwitch,                                    // Step On Off
    {kCtrlKnobMulti, kBmpNoteLengthKnob, 4.0},  // Seq Note Len
    {kCtrlKnobMulti, kBmpIntervalKnob, 4.0},    // Arp Intervall
    {kCtrlKnobMulti, kBmpSpeedKnob, 4.0},       // Arp Speed
    kKnob,                                      // Filter Envelope
    kKnob,                                      // Dry Wet
};

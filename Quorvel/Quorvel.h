#pragma once
// Quorvel: a tempo-synced step gate. A sixteen-step sequencer locked to the
// host's bar restarts an amplitude and a filter envelope on every step that is
// switched on; the audio runs through a resonant filter whose cutoff follows the
// filter envelope and an LFO, its level follows the amplitude envelope and a
// second LFO, and the result is mixed with the dry signal. In MIDI mode the
// sequencer rests and notes (or the "Push!!" button) open and close the gate.
//
// The class holds the whole engine state; the work is split by subject:
//   Quorvel.cpp           construction, host notifications, note callbacks
//   QuorvelRender.cpp     the render loop: host transport, bar position
//   QuorvelSequencer.h    the per-sample step sequencer and gate stage (inline,
//                         for the render loop)
//   QuorvelSequencer.cpp  the sequencer's step timing
//   QuorvelParams.cpp     the parameter table, CreateParams, OnParamChange
//   QuorvelPresets.cpp    the factory programs
//   QuorvelEditor.cpp     the editor (laid out by QuorvelLayout.h) and its step lights

#include <cstdint>
#include <memory>

#include "Quorvel/QuorvelParams.h"
#include "Quorvel/blocks/EnvelopeGenerator.h"
#include "Quorvel/blocks/Filter.h"
#include "Quorvel/blocks/MIDIReceiver.h"
#include "Quorvel/blocks/Oscillator.h"
#include "Quorvel/blocks/SineRecord.h"
#include "framework/IEffectBinding.h"
#include "framework/ITimeInfo.h"

class IControl;
class IGraphics;

// An editor of w x h pixels for the plug-in, its timer at fps ticks per second
// (0: the default rate), finding its bitmaps in the plug-in's bundle; it is the
// platform's editor (the backend the module is linked with). Null when the
// platform gives none.
std::unique_ptr<IGraphics> MakeGraphics(IEffectBase* pPlug, int w, int h, int fps);

// The binding is that of the format whose module the engine is compiled into.
class Quorvel : public IEffectBinding
{
public:
  explicit Quorvel(IInstanceInfo instanceInfo);
  ~Quorvel() override;

  void Reset() override;
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  void OnIdle() override;
  void ProcessMidiMsg(IMidiMsg* pMsg) override;
  void OnHostIdentified() override;

  // Connected to the MIDI receiver's note signals.
  void onNoteOn(int noteNumber, int velocity);
  void onNoteOff(int noteNumber, int velocity);

private:
  void CreatePresets();
  void CreateParams();
  void CreateGraphics();

  // Per sample, sequencer first, then the gate stage: effectStage works out
  // the sample's control values (fade, envelopes, cutoff modulation, wet gain)
  // from the LFO values, and the render loop runs the filters and the mix with
  // them (one feedback division for both filters when they are set alike).
  struct GateControl
  {
    double cutoffMod;  // LFO and filter envelope, added to both filters' cutoff
    double level;      // amplitude envelope, rounded to float precision
    double wetGain;    // "Dry Wet" x fade x (level LFO + 1)
  };
  void sequencer();
  void effectStage(double filterMod, double ampMod, GateControl* control);
  // Points the LFOs' sine records at their increments (once per block).
  void planLFOSines();

  // Takes the host's transport at the start of a block and derives the bar
  // position, the bar length and the step timing from it.
  void beginBlock();
  // The sequencer's sample counts for the current tempo, rate and step settings.
  void updateStepTiming();
  // rate x (1.5 if triple) x tempo x 0.5 / 60 with the tempo known now.
  void setAmpLFOFrequency();
  void setFilterLFOFrequency();
  // Brings the sample-based blocks and the sequencer to the host's current rate.
  void applySampleRate();

  // ---- Engine state ----------------------------------------------------------
  bool mStepOn[kNumSteps] = {true,  true,  false, false, false, true,  false, false,
                             false, false, false, false, false, false, false, false};
  int32_t mNumSteps = 16;
  Filter mFilterL;
  Filter mFilterR;
  EnvelopeGenerator mAmpEnv;
  EnvelopeGenerator mFilterEnv;
  MIDIReceiver mMIDIReceiver;
  Oscillator mFilterLFO;
  Oscillator mAmpLFO;
  double mFilterLFODepth = 0.0;
  double mAmpLFODepth = 0.0;
  double mDryWet = 1.0;
  ITimeInfo mTimeInfo;
  int32_t mSamplesPerBar = 0;
  int32_t mSeqSampleRate = 44100;
  double mTempo = 120.0;
  double mFilterEnvAmount = 1.0;
  int32_t mBarPos = 0;
  int32_t mCurrentStep = 0;
  bool mStepTriggered = false;
  int32_t mStepLedIdx[kNumSteps] = {};
  IControl* mStepLeds[kNumSteps] = {};
  int32_t mShownStep = 0;
  int32_t mMidiMode = 0;
  bool mRetrigger = false;
  bool mReleased = false;
  bool mAmpLFOTriple = false;
  bool mFilterLFOTriple = false;
  int32_t mAmpLFORate = 4;
  int32_t mFilterLFORate = 4;
  float mFade = 1.0f;
  double mNoteLength = 1.0;
  double mStepSpeed = 4.0;

  // ---- Derived values --------------------------------------------------------
  // The tempo each LFO's frequency was last computed with; a block that brings a
  // different tempo recomputes it, so tempo-synced LFOs follow tempo changes.
  double mAmpLFOTempo = 0.0;
  double mFilterLFOTempo = 0.0;
  // Step timing, recomputed whenever one of its inputs changes (tempo, sequencer
  // rate, "Arp Speed", "Seq Note Len"): a 1/64 note, the step length, the
  // position in the step at which the gate closes, and how far a block start
  // may land past a step start (hosts round their positions) with the step
  // still triggering.
  int32_t mSixtyFourth = 0;
  int32_t mStepLength = 0;
  double mGateCloseAt = 0.0;
  int32_t mJitterAllowance = 0;
  // The tempo the step timing was worked out for, and the samples per beat.
  double mTimingTempo = 0.0;
  double mSamplesPerBeat = 0.0;
  // The bar length in quarter notes for the time signature last seen.
  int32_t mBarNumerator = 0;
  int32_t mBarDenominator = 0;
  double mBarQuarters = 0.0;
  // mBarPos % mStepLength (truncating), kept along with the bar position so
  // the sequencer does not divide every sample.
  int32_t mPosInStep = 0;
  int32_t mPosInStepLength = 0;  // the step length mPosInStep is counted in
  // The next bar position, and the position in the step with it.
  void advanceBarPos()
  {
    const int64_t next = static_cast<int64_t>(mBarPos) + 1;
    if (next >= mSamplesPerBar)
    {
      mBarPos = 0;
      mPosInStep = 0;
      return;
    }
    mBarPos = static_cast<int32_t>(next);
    if (mBarPos <= 0 || mStepLength <= 0)
      mPosInStep = mStepLength > 0 ? mBarPos % mStepLength : 0;  // before the bar line: never in practice
    else if (++mPosInStep >= mStepLength)
      mPosInStep = 0;
  }

  // ---- Recalled LFO sines --------------------------------------------------------
  // Both LFOs restart at every bar and then advance by a fixed increment, so the
  // sines of a bar are those of the bar before: recorded once, recalled after.
  // One store (four bytes a sample), allocated with the instance: both LFOs at
  // one rate share all of it, two rates get half each. Its size bounds the
  // memory an instance adds: a whole bar fits up to 96 kHz at 125 BPM (shared)
  // or 48 kHz at 125 BPM (halves); past that, the rest of a bar is computed as
  // it comes.
  static constexpr int32_t kSineStoreSize = 184320;
  std::unique_ptr<float[]> mSineStore;
  SineRecord mFilterLFOSines;
  SineRecord mAmpLFOSines;
  SineRecord* mAmpLFOSineSource = &mAmpLFOSines;  // the filter LFO's when the rates match
};

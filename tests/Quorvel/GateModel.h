#pragma once
// An independent, deliberately plain model of the gate plug-in, written for the
// tests from the behaviour the plug-in promises: host transport in, audio out,
// sample for sample. It shares no code with the plug-in; where the plug-in's
// output must match to 1e-9, this model is what it is compared with.
//
// It follows a host's life cycle the way the tests drive the real module:
// construct (program 0 applied), Open (host identified, every parameter
// pushed), SetSampleRate/SetBlockSize (each followed by a reset), then blocks.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/vst2/vst2_abi.h"

namespace qvmodel
{

constexpr int kParams = 42;

struct ParamSpec
{
  enum Kind
  {
    kDouble,
    kInt,
    kBool,
    kEnum
  } kind;
  double min, max, def, shape;
};
// Ranges, defaults and shapes of the 42 parameters as the host sees them.
extern const ParamSpec kParamSpecs[kParams];

// Real value a host's normalised value maps to (clamped at the top, stepped kinds rounded).
double FromNormalized(int idx, double n);
// Normalised value of a real value.
double ToNormalized(int idx, double v);

struct Env
{
  enum Stage
  {
    kOff,
    kAttack,
    kDecay,
    kSustain,
    kRelease
  };
  double minLevel = 0.0001;
  Stage stage = kOff;
  double level = 0.0001;
  double mult = 1.0;
  double rate = 44100.0;
  double values[5] = {0.0, 0.01, 0.5, 0.1, 1.0};
  uint64_t index = 0;
  uint64_t next = 0;

  void segment(double from, double to, uint64_t n);
  void enter(Stage s);
  double tick();
  void setValue(Stage s, double v);
};

struct Lfo
{
  int mode = 2;
  double freq = 440.0;
  double phase = 0.0;
  double rate = 44100.0;
  double inc = 0.0;
  bool muted = true;
  float z = 0.0f;

  Lfo();
  void setFreq(double f);
  void setRate(double r);
  double tick();
};

struct Flt
{
  double cutoff = 0.99, res = 0.0;
  int mode = 0;
  double fb = 0.0;
  double s[4] = {0, 0, 0, 0};
  double mod = 0.0;
  // The largest magnitude any stage memory took before it was limited: below
  // the limit, the limit never changed a bit of the output.
  double peak = 0.0;
  static constexpr double kLimit = 16.0;

  double eff() const;
  void update();
  double run(double x);
  double limit(double v);
};

class GateModel
{
public:
  GateModel();

  void Open(const VstTimeInfo* hostTime);
  void SetSampleRate(double rate);
  void Reset();

  // A parameter's real value (already in range), then the plug-in's reaction.
  void SetParam(int idx, double real);
  double Param(int idx) const { return mValues[idx]; }
  // All 42 in index order, as a program or state load does (values clamped here).
  void LoadState(const double* values);

  void Midi(int offset, uint8_t status, uint8_t d1, uint8_t d2);

  // One block; hostTime null means the host answers no time record.
  void Process(const double* inL, const double* inR, double* outL, double* outR, int n, const VstTimeInfo* hostTime);

  int CurrentStep() const { return mStep; }
  int BarPos() const { return mBarPos; }
  int SamplesPerBar() const { return mBarLen; }
  // The larger filter peak of the two channels since construction (see Flt::peak).
  double FilterPeak() const { return std::max(mFL.peak, mFR.peak); }

private:
  void apply(int idx);
  void lfoFreq(Lfo& lfo, int rateMul, bool triple, double* tempoUsed);
  void readTime(const VstTimeInfo* t);
  void seq();
  void gate(double xL, double xR, double* oL, double* oR);
  void midiAdvance();

  double mValues[kParams];
  double mRate = 44100.0;

  bool mOn[16];
  int mNum = 16;
  Flt mFL, mFR;
  Env mAmp, mFEnv;
  Lfo mFLfo, mALfo;
  double mFDepth = 0, mADepth = 0, mWet = 1.0;
  // host transport
  double tTempo = 120, tPpq = -1, tSamplePos = -1;
  int tNum = 4, tDen = 4;
  bool tPlaying = false;
  int mBarLen = 0;
  int mSr = 44100;
  double mTempo = 120;
  double mFEnvAmt = 1.0;
  int mBarPos = 0;
  int mStep = 0;
  bool mTrig = false;
  int mMidi = 0;
  bool mRetrig = false;
  bool mRel = false;
  bool mATriple = false, mFTriple = false;
  int mARate = 4, mFRate = 4;
  double mALfoTempo = 0.0, mFLfoTempo = 0.0;
  float mFade = 1.0f;
  double mLen = 1.0;
  double mSpeed = 4.0;

  struct Note
  {
    int offset;
    uint8_t st, d1, d2;
  };
  std::vector<Note> mQueue;
  int mLastNote = -1, mLastVel = 0;
  int64_t mCounter = 0;
};

}  // namespace qvmodel

/*
 * Computes, sample for sample, the output the gate plug-in should give, for tests to compare the
 * module against. readTime takes the host transport, Process turns it into a bar position, seq
 * turns that position into step starts and releases that drive the amplitude and filter envelopes
 * through a short fade, and gate mixes the filtered, enveloped signal with the dry input. apply
 * routes each parameter index to the envelope, filter, LFO or sequencer field it controls. The
 * constructor loads the factory program; Open and SetSampleRate or Reset come before Process; MIDI
 * mode replaces the sequencer with queued note events.
 */
#include "tests/Quorvel/GateModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvmodel
{

// Each row holds kind, minimum, maximum, default and curve exponent, in the parameter-index order
// that apply uses.
const ParamSpec kParamSpecs[kParams] = {
    {ParamSpec::kDouble, 0.01, 1, 0.01, 3},
    {ParamSpec::kDouble, 0.01, 15, 0.5, 3},
    {ParamSpec::kDouble, 0.001, 1, 0.1, 2},
    {ParamSpec::kDouble, 0.001, 15, 1, 3},
    {ParamSpec::kDouble, 0.01, 10, 0.01, 3},
    {ParamSpec::kDouble, 0.01, 15, 0.5, 3},
    {ParamSpec::kDouble, 0.001, 1, 0.1, 2},
    {ParamSpec::kDouble, 0.001, 15, 1, 3},
    {ParamSpec::kDouble, 0.01, 0.99, 0.99, 1},
    {ParamSpec::kDouble, 0.01, 1, 0.01, 2},
    {ParamSpec::kDouble, 0, 1, 0, 2},
    {ParamSpec::kInt, 0, 7, 2, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kDouble, 0, 1, 0, 2},
    {ParamSpec::kInt, 0, 7, 2, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kEnum, 0, 2, 0, 1},
    {ParamSpec::kEnum, 0, 2, 2, 1},
    {ParamSpec::kEnum, 0, 2, 2, 1},
    {ParamSpec::kBool, 0, 1, 1, 1},
    {ParamSpec::kBool, 0, 1, 1, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 1, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kBool, 0, 1, 0, 1},
    {ParamSpec::kDouble, 0.1, 1, 1, 1},
    {ParamSpec::kInt, 2, 16, 16, 1},
    {ParamSpec::kInt, 1, 9, 5, 1},
    {ParamSpec::kDouble, 0.001, 1, 1, 2},
    {ParamSpec::kDouble, 0, 1, 1, 0.5},
};

// Applies the power curve, rounds every non-double kind to the nearest whole number and clamps
// only at the top: index 11 (0..7) with n = 0.3 gives 2.1, then 2, and index 41 (exponent 0.5)
// maps n = 0.25 to 0.5.
double FromNormalized(int idx, double n)
{
  const ParamSpec& p = kParamSpecs[idx];
  double v = p.min + std::pow(n, p.shape) * (p.max - p.min);
  if (p.kind != ParamSpec::kDouble) v = std::floor(v / 1.0 + 0.5) * 1.0;
  return std::min(v, p.max);
}

// Clamps first, so out-of-range values give 0 or 1; index 41 maps 0.5 back to 0.25.
double ToNormalized(int idx, double v)
{
  const ParamSpec& p = kParamSpecs[idx];
  v = std::min(std::max(v, p.min), p.max);
  return std::pow((v - p.min) / (p.max - p.min), 1.0 / p.shape);
}

namespace
{

// Truncates toward zero like a cast, but NaN gives 0 and values past the int32 limits saturate,
// e.g. -1.5 gives -1 and 3e9 gives 2147483647.
int32_t Trunc32(double v)
{
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Real values for all 42 parameters, applied by the constructor through LoadState.
const double kFactoryFallingDrops[kParams] = {
    0.01, 0.5, 0.1, 0.693829, 0.01, 0.101899, 0.1, 0.943344, 0.285625, 0.310326, 0.604263, 2, 0, 0.366592,
    1,    0,   0,   0,        0,    2,        1,   0,        0,        1,        0,        0, 0, 0,
    1,    0,   1,   0,        1,    0,        1,   0,        0,        1,        16,       5, 1, 1};

}  // namespace

// ---- envelope -------------------------------------------------------------

void Env::segment(double from, double to, uint64_t n)
{
  // A segment that cannot be planned (no samples, or a level of zero) holds.
  if (n == 0 || !(from > 0.0) || !(to > 0.0))
  {
    mult = 1.0;
    return;
  }
  // A first-order step of the log ratio, so n multiplications only approximate to/from; from
  // 0.0001 to 1 over 441 samples the ratio is about 9.21 and mult about 1.0209.
  mult = 1.0 + (std::log(to) - std::log(from)) / static_cast<double>(n);
}

void Env::enter(Stage s)
{
  stage = s;
  index = 0;
  // Timed stages last their value in seconds times the rate, so a 0.01 s attack at 44100 Hz runs
  // 441 samples.
  next = (s == kOff || s == kSustain) ? 0 : static_cast<uint64_t>(values[s] * rate);
  switch (s)
  {
    case kOff:
      level = 0.0;
      mult = 1.0;
      break;
    case kAttack:
      level = minLevel;
      segment(minLevel, 1.0, next);
      break;
    case kDecay:
    {
      double sus = values[kSustain];
      // A NaN sustain falls back to minLevel, and the decay never aims below minLevel, since
      // segment cannot plan toward zero.
      if (!(sus == sus)) sus = minLevel;
      level = 1.0;
      segment(1.0, std::max(minLevel, sus), next);
      break;
    }
    case kSustain:
      level = values[kSustain];
      mult = 1.0;
      break;
    case kRelease:
      // Starts from the current level, so a release entered mid-attack fades from wherever the
      // attack reached.
      segment(level, minLevel, next);
      break;
  }
}

double Env::tick()
{
  if (stage == kOff || stage == kSustain) return level;
  // Stages follow the enum and Release wraps to Off ((4 + 1) % 5 = 0); the new stage's multiplier
  // already applies to this sample.
  if (index == next) enter(static_cast<Stage>((stage + 1) % 5));
  level *= mult;
  index += 1;
  return level;
}

void Env::setValue(Stage s, double v)
{
  values[s] = v;
  // Changing a stage that is not running only takes effect the next time it is entered.
  if (s != stage || s == kOff) return;
  if (s == kSustain)
  {
    level = v;
    return;
  }
  double target = s == kAttack ? 1.0 : s == kRelease ? minLevel : std::max(minLevel, values[kSustain]);
  // The new duration is scaled by the fraction still to go and replanned from the current level:
  // at index 200 of 400, a new 0.02 s at 44100 Hz leaves about 441 samples.
  double progress = next == 0 ? 0.0 : static_cast<double>(index) / static_cast<double>(next);
  double remaining = 1.0 - progress;
  uint64_t k = static_cast<uint64_t>(remaining * v * rate);
  next = index + k;
  segment(level, target, k);
}

// ---- oscillator -----------------------------------------------------------

Lfo::Lfo()
{
  inc = (freq + freq) * 3.141592653589793 / rate;
}

void Lfo::setFreq(double f)
{
  freq = f;
  inc = (f + f) * 3.141592653589793 / rate;
}

void Lfo::setRate(double r)
{
  rate = r;
  inc = (freq + freq) * 3.141592653589793 / rate;
}

double Lfo::tick()
{
  if (muted) return 0.0;
  const double twoPi = 6.283185307179586;
  // Modes 0 and 1 go through a float one-pole smoother with coefficient 0.99 and share z, so a
  // switch between them carries the smoothed value over.
  const float a = 0.99f;
  const float b = 1.0f - a;
  double out = 0.0;
  if (mode == 0)
  {
    float raw = static_cast<float>(-2.0 * phase / twoPi + 1.0);
    z = a * z + b * raw;
    out = z;
  }
  else if (mode == 1)
  {
    float raw = phase <= 3.141592653589793 ? 1.0f : -1.0f;
    z = a * z + b * raw;
    out = z;
  }
  else if (mode == 2)
  {
    // Any other mode outputs 0 while the phase still advances.
    out = std::sin(phase);
  }
  phase += inc;
  while (phase >= twoPi) phase -= twoPi;
  return out;
}

// ---- filter ---------------------------------------------------------------

double Flt::eff() const
{
  double c = cutoff + mod;
  // Written so NaN also falls to 0.99.
  if (!(c <= 0.99)) c = 0.99;
  if (c < 0.01) c = 0.01;
  return c;
}

void Flt::update()
{
  // Feedback rises with resonance and as the effective cutoff nears 1 (res 0.5 at 0.5 gives 1.5);
  // it is recomputed whenever cutoff, res or mod change.
  fb = res + res / (1.0 - eff());
}

// Every stage memory is held to -16..16 the moment it is computed; the next
// stage sees the held value.
double Flt::limit(double v)
{
  peak = std::max(peak, std::fabs(v));
  return std::min(std::max(v, -kLimit), kLimit);
}

double Flt::run(double x)
{
  double c = eff();
  // Four cascaded one-pole stages, the first fed back from the first two; each stage reads the
  // value its predecessor stored this sample.
  s[0] = limit(((s[0] - s[1]) * fb + (x - s[0])) * c + s[0]);
  s[1] = limit((s[0] - s[1]) * c + s[1]);
  s[2] = limit((s[1] - s[2]) * c + s[2]);
  s[3] = limit((s[2] - s[3]) * c + s[3]);
  // Mode 0 takes the second stage, mode 1 the input minus the last stage, mode 2 the first minus
  // the last; any other mode is silent.
  switch (mode)
  {
    case 0:
      return s[1];
    case 1:
      return x - s[3];
    case 2:
      return s[0] - s[3];
    default:
      return 0.0;
  }
}

// ---- the plug-in ----------------------------------------------------------

GateModel::GateModel()
{
  // These defaults, the step pattern and the 6 Hz LFO frequencies are all replaced by the
  // LoadState below.
  for (int i = 0; i < kParams; ++i) mValues[i] = kParamSpecs[i].def;
  for (int i = 0; i < 16; ++i) mOn[i] = (i == 0 || i == 1 || i == 5);
  mFLfo.setFreq(6.0);
  mFLfo.muted = false;
  mALfo.setFreq(6.0);
  mALfo.muted = false;
  // The module recalls its first program before the host sees it.
  LoadState(kFactoryFallingDrops);
}

void GateModel::LoadState(const double* values)
{
  // Clamped, then applied in index order, so index 16 reads mMidi before index 36 sets it.
  for (int i = 0; i < kParams; ++i) mValues[i] = std::min(std::max(values[i], kParamSpecs[i].min), kParamSpecs[i].max);
  for (int i = 0; i < kParams; ++i) apply(i);
}

void GateModel::Open(const VstTimeInfo* hostTime)
{
  mSr = Trunc32(mRate);
  readTime(hostTime);
  mTempo = tTempo;
  // Applying every parameter again lets the LFO frequencies follow the host tempo just read.
  for (int i = 0; i < kParams; ++i) apply(i);
}

void GateModel::SetSampleRate(double rate)
{
  mRate = rate;
  Reset();
}

void GateModel::Reset()
{
  // A stage already running keeps the sample count it planned at the old rate.
  mAmp.rate = mRate;
  mFEnv.rate = mRate;
  mFLfo.setRate(mRate);
  mALfo.setRate(mRate);
  mSr = Trunc32(mRate);
}

void GateModel::SetParam(int idx, double real)
{
  mValues[idx] = real;
  apply(idx);
}

void GateModel::lfoFreq(Lfo& lfo, int rateMul, bool triple, double* tempoUsed)
{
  // Hz = rateMul × tempo / 120, times 1.5 when triple: a multiplier of 4 at 120 BPM gives 4 Hz, or
  // 6 Hz triple; the tempo used is kept so Process can retune after a tempo change.
  double r = rateMul;
  *tempoUsed = tTempo;
  if (triple)
    lfo.setFreq(r * 1.5 * tTempo * 0.5 / 60.0);
  else
    lfo.setFreq(r * tTempo * 0.5 / 60.0);
}

void GateModel::apply(int idx)
{
  const double v = mValues[idx];
  const bool on = v >= 0.5;
  const int iv = Trunc32(v);
  static const Env::Stage kStages[4] = {Env::kAttack, Env::kDecay, Env::kSustain, Env::kRelease};
  if (idx <= 3)
  {
    mAmp.setValue(kStages[idx], v);
  }
  else if (idx <= 7)
  {
    mFEnv.setValue(kStages[idx - 4], v);
  }
  else if (idx == 8)
  {
    mFL.cutoff = v;
    mFL.update();
    mFR.cutoff = v;
    mFR.update();
  }
  else if (idx == 9)
  {
    mFL.res = v;
    mFL.update();
    mFR.res = v;
    mFR.update();
  }
  else if (idx == 10)
  {
    mADepth = v;
  }
  else if (idx == 11)
  {
    mARate = 1 << iv;
    lfoFreq(mALfo, mARate, mATriple, &mALfoTempo);
  }
  else if (idx == 12)
  {
    mATriple = on;
    lfoFreq(mALfo, mARate, mATriple, &mALfoTempo);
  }
  else if (idx == 13)
  {
    mFDepth = v;
  }
  else if (idx == 14)
  {
    mFRate = 1 << iv;
    lfoFreq(mFLfo, mFRate, mFTriple, &mFLfoTempo);
  }
  else if (idx == 15)
  {
    mFTriple = on;
    lfoFreq(mFLfo, mFRate, mFTriple, &mFLfoTempo);
  }
  else if (idx == 16)
  {
    // Outside MIDI mode this switch does nothing; in MIDI mode it opens or releases both envelopes
    // directly.
    if (mMidi == 0) return;
    if (on)
    {
      mAmp.enter(Env::kAttack);
      mFEnv.enter(Env::kAttack);
    }
    else
    {
      mAmp.enter(Env::kRelease);
      mFEnv.enter(Env::kRelease);
    }
  }
  else if (idx == 17)
  {
    mFL.mode = iv;
    mFR.mode = iv;
  }
  else if (idx == 18)
  {
    mALfo.mode = iv;
  }
  else if (idx == 19)
  {
    mFLfo.mode = iv;
  }
  else if (idx <= 35)
  {
    mOn[idx - 20] = on;
  }
  else if (idx == 36)
  {
    mMidi = on ? 1 : 0;
  }
  else if (idx == 37)
  {
    mLen = v;
  }
  else if (idx == 38)
  {
    mNum = iv;
  }
  else if (idx == 39)
  {
    static const int speeds[10] = {16, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // Over the 1..9 range this gives 8 down to 1, then 0.5; the default 5 gives 4, a step of four
    // U units in seq.
    mSpeed = speeds[iv] == 0 ? 0.5 : speeds[iv];
  }
  else if (idx == 40)
  {
    mFEnvAmt = v;
  }
  else if (idx == 41)
  {
    mWet = v;
  }
}

void GateModel::readTime(const VstTimeInfo* t)
{
  // A record with none of the 0x3E00 bits is ignored entirely, playing state included; otherwise
  // each field is taken only when its bit is set and its value usable, and earlier values persist.
  if (!t || !(t->flags & 0x3E00)) return;
  tSamplePos = t->samplePos;
  if ((t->flags & 0x200) && t->ppqPos >= 0) tPpq = t->ppqPos;
  if ((t->flags & 0x400) && t->tempo > 0) tTempo = t->tempo;
  if ((t->flags & 0x2000) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0)
  {
    tNum = t->timeSigNumerator;
    tDen = t->timeSigDenominator;
  }
  tPlaying = (t->flags & 0x2) != 0;
}

void GateModel::Midi(int offset, uint8_t status, uint8_t d1, uint8_t d2)
{
  int kind = status >> 4;
  if (kind != 8 && kind != 9) return;
  Note n{offset, status, d1, d2};
  // Keeps the queue sorted by offset, after events with the same offset, so simultaneous events
  // keep arrival order.
  auto it = mQueue.end();
  while (it != mQueue.begin() && (it - 1)->offset > offset) --it;
  mQueue.insert(it, n);
}

void GateModel::midiAdvance()
{
  // Handles every event whose offset mCounter has reached; mCounter counts these calls and is not
  // reset here.
  while (!mQueue.empty() && mQueue.front().offset <= mCounter)
  {
    Note n = mQueue.front();
    mQueue.erase(mQueue.begin());
    int kind = n.st >> 4;
    // Velocity 0 counts as note-off; a repeated note-on of the held note does not retrigger, and a
    // note-off releases only for the last note.
    if (kind == 9 && n.d2 != 0)
    {
      if (n.d1 != mLastNote)
      {
        mLastNote = n.d1;
        mLastVel = n.d2;
        mAmp.enter(Env::kAttack);
        mFEnv.enter(Env::kAttack);
      }
    }
    else if (n.d1 == mLastNote)
    {
      mLastNote = -1;
      mAmp.enter(Env::kRelease);
      mFEnv.enter(Env::kRelease);
    }
  }
  ++mCounter;
}

void GateModel::Process(const double* inL, const double* inR, double* outL, double* outR, int n,
                        const VstTimeInfo* hostTime)
{
  readTime(hostTime);
  // In 4/4 at ppq 5.5, barQuarters is 4, q is 1 and b is 1.5 quarters into the bar.
  const double barQuarters = tNum * 4.0 / tDen;
  const int32_t q = Trunc32(tPpq / barQuarters);
  const double b = tPpq - barQuarters * q;
  mTempo = tTempo;
  if (mALfoTempo != tTempo) lfoFreq(mALfo, mARate, mATriple, &mALfoTempo);
  if (mFLfoTempo != tTempo) lfoFreq(mFLfo, mFRate, mFTriple, &mFLfoTempo);
  // Samples per quarter: 22050 at 120 BPM and 44100 Hz, placing b = 1.5 at mBarPos 33075 in a bar
  // of 88200.
  const double S = 60.0 / tTempo * mSr;
  // Until the host has given a position the bar position runs on from 0.
  if (tPpq >= 0) mBarPos = Trunc32(b * S);
  mBarLen = Trunc32(S * barQuarters);
  for (int s = 0; s < n; ++s)
  {
    if (mMidi == 1) midiAdvance();
    // Both LFO phases restart during the first ten samples of every bar.
    if (mBarPos <= 9)
    {
      mFLfo.phase = 0.0;
      mALfo.phase = 0.0;
    }
    seq();
    gate(inL[s], inR[s], &outL[s], &outR[s]);
    int64_t next = static_cast<int64_t>(mBarPos) + 1;
    mBarPos = next >= mBarLen ? 0 : static_cast<int32_t>(next);
  }
}

void GateModel::seq()
{
  if (mMidi == 1 || !tPlaying) return;
  // U is a 1/64 note in whole samples (1378 at 120 BPM, 44100 Hz) and L one step, 5512 at the
  // default speed 4; W then comes to 1378 / 32 = 43.
  const int32_t U = Trunc32(60.0 / mTempo * mSr * 0.0625);
  const int32_t L = Trunc32(mSpeed * U);
  if (L <= 0 || mBarLen <= 0) return;
  const int32_t p = mBarPos % L;
  // Jitter allowance: a 32nd of a 1/64 note, kept within 10..64 samples and
  // within a quarter of the step.
  int32_t W = U / 32;
  if (W < 10) W = 10;
  if (W > 64) W = 64;
  if (W > L / 4) W = L / 4;
  // Still marked, yet in the last W samples of a step: the host stepped back
  // over the start just triggered; that tail's gate has already closed once.
  const bool steppedBack = mTrig && p >= L - W;
  // Releases once per step, 100 samples before the gated length mSpeed·mLen·U, e.g. at p = 5412
  // for a full-length default step.
  if (static_cast<double>(p) + 100.0 >= mSpeed * mLen * U && !mRel && !steppedBack)
  {
    mAmp.enter(Env::kRelease);
    mFEnv.enter(Env::kRelease);
    mRel = true;
  }
  // Mid-step the mark is cleared, re-arming the next step start.
  if (p > L / 2 && p < L - W)
  {
    mTrig = false;
    return;
  }
  if (p > W || mTrig) return;
  const int64_t r = (static_cast<int64_t>(mBarPos) + 30) % mBarLen;
  // Positions from 30 samples before to 70 after the bar line count as step 0.
  if (r < 100)
  {
    mStep = 0;
  }
  else
  {
    // The step the position lies in, counted from the bar line (positions are
    // never negative here: the host's are not, and a free run starts at 0).
    mStep = (mBarPos / L) % mNum;
  }
  // Only a switched-on step starts the fade and retrigger, but an off step is still marked so it
  // is not tested again.
  if (mOn[mStep])
  {
    mRetrig = true;
    mRel = false;
    mFade = 1.0f;
  }
  mTrig = true;
}

void GateModel::gate(double xL, double xR, double* oL, double* oR)
{
  const double fl = mFLfo.tick() * mFDepth;
  const double al = mALfo.tick() * mADepth;
  if (mMidi != 0)
  {
    mFade = 1.0f;
  }
  else if (mRetrig)
  {
    // The fade falls 0.05 per sample, rounded to float; about 20 samples later both envelopes
    // restart their attack and the fade returns to 1.
    mFade = static_cast<float>(static_cast<double>(mFade) - 0.05);
    if (!(mFade > 0.0f))
    {
      mRetrig = false;
      mAmp.enter(Env::kAttack);
      mFEnv.enter(Env::kAttack);
      mFade = 1.0f;
    }
  }
  const double m = fl + mFEnv.tick() * mFEnvAmt;
  mFL.mod = m;
  mFL.update();
  mFR.mod = m;
  mFR.update();
  const double f = mFade;
  const double e = static_cast<float>(mAmp.tick());
  const double wL = mFL.run(xL) * e;
  const double wR = mFR.run(xR) * e;
  // Wet is filtered × envelope × fade × (1 + amp LFO) / 2, so at zero LFO depth it is halved.
  const double d = mWet;
  *oL = (1 - d) * xL + d * f * (al + 1.0) * wL * 0.5;
  *oR = (1 - d) * xR + f * d * (al + 1.0) * wR * 0.5;
}

}  // namespace qvmodel

// A small VST 2 effect written straight against our interface header, used to
// watch the renderer from the plug-in's side: it passes audio through with a
// gain, or writes the MIDI it received at the frames it received them, or the
// transport position each block saw. Its parameters have no text-to-value
// conversion, so the renderer has to find real values from the displays.
//
// PROBE_VARIANT builds broken modules for the renderer's error paths:
// 1 entry returns null, 2 record with a wrong magic, 3 no entry point at all,
// 4 misbehaving answers (unterminated long texts, a negative program count),
// 5 a crash (SIGSEGV) in its fiftieth process call.

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/vst2/vst2_abi.h"

#ifndef PROBE_VARIANT
#define PROBE_VARIANT 0
#endif

namespace
{

constexpr int kNumParams = 2;
constexpr int kNumPrograms = 3;
constexpr int kMaxEvents = 1024;

enum EMode
{
  kModePass,
  kModeMidi,
  kModeTime
};

struct Probe
{
  AEffect fx;
  audioMasterCallback host;
  float programs[kNumPrograms][kNumParams];
  char names[kNumPrograms][24];
  int current;
  int activeInputs;
  VstMidiEvent events[kMaxEvents];
  int numEvents;
  int calls;
};

Probe* Self(AEffect* fx)
{
  return static_cast<Probe*>(fx->object);
}

void Copy(void* dst, size_t size, const char* src)
{
  if (!dst) return;
  std::snprintf(static_cast<char*>(dst), size, "%s", src);
}

EMode ModeOf(float n)
{
  return n < 1.0f / 3.0f ? kModePass : n < 2.0f / 3.0f ? kModeMidi : kModeTime;
}
double GainOf(float n)
{
  return 2.0 * n;
}

template <typename T>
void Process(AEffect* fx, T** in, T** out, int32_t frames)
{
  Probe* p = Self(fx);
#if PROBE_VARIANT == 5
  if (++p->calls == 50) raise(SIGSEGV);
#endif
  const float* params = p->programs[p->current];
  const EMode mode = ModeOf(params[0]);
  if (mode == kModePass)
  {
    const double g = GainOf(params[1]);
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < frames; ++k) out[c][k] = c < p->activeInputs ? static_cast<T>(in[c][k] * g) : T(0);
  }
  else if (mode == kModeMidi)
  {
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < frames; ++k) out[c][k] = 0;
    for (int i = 0; i < p->numEvents; ++i)
    {
      const VstMidiEvent& e = p->events[i];
      if (e.deltaFrames < 0 || e.deltaFrames >= frames)
      {
        out[1][0] += 1;  // counts events a host placed outside the block
        continue;
      }
      const auto* b = reinterpret_cast<const unsigned char*>(e.midiData);
      out[0][e.deltaFrames] += static_cast<T>(b[0] * 65536 + b[1] * 256 + b[2]);
    }
  }
  else
  {
    auto* t = reinterpret_cast<VstTimeInfo*>(p->host(fx, audioMasterGetTime, 0, 0x3E00, nullptr, 0.0f));
    for (int k = 0; k < frames; ++k)
    {
      out[0][k] = t ? static_cast<T>(t->ppqPos) : T(-1);
      out[1][k] = t ? static_cast<T>(t->samplePos) : T(-1);
    }
  }
  p->numEvents = 0;
}

void ProcessReplacing(AEffect* fx, float** in, float** out, int32_t frames)
{
  Process(fx, in, out, frames);
}
void ProcessDouble(AEffect* fx, double** in, double** out, int32_t frames)
{
  Process(fx, in, out, frames);
}

void SetParameter(AEffect* fx, int32_t index, float value)
{
  if (index >= 0 && index < kNumParams) Self(fx)->programs[Self(fx)->current][index] = value;
}

float GetParameter(AEffect* fx, int32_t index)
{
  return (index >= 0 && index < kNumParams) ? Self(fx)->programs[Self(fx)->current][index] : 0.0f;
}

intptr_t Dispatcher(AEffect* fx, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  (void)opt;
  Probe* p = Self(fx);
  switch (opcode)
  {
    case effClose:
      if (PROBE_VARIANT != 2) delete p;
      return 0;
    case effSetProgram:
      if (value >= 0 && value < kNumPrograms) p->current = static_cast<int>(value);
      return 0;
    case effGetProgram:
      return p->current;
    case effSetProgramName:
      Copy(p->names[p->current], 24, static_cast<const char*>(ptr));
      return 0;
    case effGetProgramName:
      Copy(ptr, 24, p->names[p->current]);
      return 0;
    case effGetProgramNameIndexed:
#if PROBE_VARIANT == 4
      return 0;
#else
      if (index < 0 || index >= kNumPrograms) return 0;
      Copy(ptr, 24, p->names[index]);
      return 1;
#endif
    case effGetParamName:
#if PROBE_VARIANT == 4
      // 600 bytes and no terminator: a host must not trust the interface's sizes.
      if (ptr) std::memset(ptr, 'x', 600);
      return 0;
#endif
      if (index == 0) Copy(ptr, 32, "Mode");
      if (index == 1) Copy(ptr, 32, "Gain");
      return 0;
    case effGetParamLabel:
      Copy(ptr, 8, index == 1 ? "x" : "");
      return 0;
    case effGetParamDisplay:
    {
      char text[32] = "";
      const float n = GetParameter(fx, index);
      if (index == 0)
        std::snprintf(text, sizeof text, "%s",
                      ModeOf(n) == kModePass   ? "pass"
                      : ModeOf(n) == kModeMidi ? "midi"
                                               : "time");
      if (index == 1) std::snprintf(text, sizeof text, "%.4f", GainOf(n));
      Copy(ptr, 32, text);
      return 0;
    }
    case effSetSpeakerArrangement:
    {
      const auto* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
      if (in) p->activeInputs = in->numChannels < 2 ? in->numChannels : 2;
      return 1;
    }
    case effProcessEvents:
    {
      const auto* list = static_cast<const VstEvents*>(ptr);
      if (!list) return 0;
      // numEvents entries follow the header, whatever size the record declares.
      const VstEvent* const* entries = list->events;
      for (int i = 0; i < list->numEvents && p->numEvents < kMaxEvents; ++i)
      {
        const VstEvent* e = entries[i];
        if (e && e->type == kVstMidiType) p->events[p->numEvents++] = *reinterpret_cast<const VstMidiEvent*>(e);
      }
      return 1;
    }
    case effGetEffectName:
      Copy(ptr, 32, "Probe");
      return 1;
    case effGetVendorString:
      Copy(ptr, 64, "Havrik Tests");
      return 1;
    case effGetProductString:
      Copy(ptr, 64, "probe");
      return 1;
    case effGetVendorVersion:
      return 1;
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effGetVstVersion:
      return 2400;
    case effCanDo:
      if (ptr && (std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ||
                  std::strcmp(static_cast<const char*>(ptr), "receiveVstEvents") == 0 ||
                  std::strcmp(static_cast<const char*>(ptr), "receiveVstTimeInfo") == 0))
        return 1;
      return 0;
    default:
      return 0;
  }
}

AEffect* Create(audioMasterCallback host)
{
#if PROBE_VARIANT == 2
  // A host must not close a record it cannot trust, so this one is never freed:
  // keep it out of the heap.
  static Probe instance;
  Probe* p = &instance;
#else
  Probe* p = new (std::nothrow) Probe();
  if (!p) return nullptr;
#endif
  std::memset(&p->fx, 0, sizeof p->fx);
  p->fx.magic = PROBE_VARIANT == 2 ? 0x12345678 : kEffectMagic;
  p->fx.dispatcher = Dispatcher;
  p->fx.setParameter = SetParameter;
  p->fx.getParameter = GetParameter;
  p->fx.numPrograms = PROBE_VARIANT == 4 ? -5 : kNumPrograms;
  p->fx.numParams = kNumParams;
  p->fx.numInputs = 2;
  p->fx.numOutputs = 2;
  p->fx.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsCanMono;
  p->fx.ioRatio = 1.0f;
  p->fx.object = p;
  p->fx.uniqueID = 0x51765072;  // 'QvPr'
  p->fx.version = 1;
  p->fx.processReplacing = ProcessReplacing;
  p->fx.processDoubleReplacing = ProcessDouble;
  p->host = host;
  static const char* const kNames[kNumPrograms] = {"Init", "Alpha", "Beta"};
  for (int i = 0; i < kNumPrograms; ++i)
  {
    p->programs[i][0] = 0.0f;
    p->programs[i][1] = 0.5f;
    Copy(p->names[i], 24, kNames[i]);
  }
  p->programs[1][1] = 0.25f;  // "Alpha" halves the level
  p->current = 0;
  p->activeInputs = 2;
  p->numEvents = 0;
  p->calls = 0;
  return &p->fx;
}

}  // namespace

#if PROBE_VARIANT == 3
extern "C" __attribute__((visibility("default"))) int ProbeWithoutEntry()
{
  AEffect* fx = Create(nullptr);
  return fx ? static_cast<int>(Dispatcher(fx, effClose, 0, 0, nullptr, 0.0f)) : 0;
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
  AEffect* fx = Create(host);
  if (PROBE_VARIANT == 1 && fx)
  {  // an entry point that gives up
    Dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    return nullptr;
  }
  return fx;
}
#endif

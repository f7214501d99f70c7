/*
 * Runs the interface-only checks by driving an AEffect through its dispatcher and getParameter
 * entries, and turns the first broken rule into one line of text. Text queries write into a
 * 512-byte buffer prefilled with guard bytes, so both a missing terminator and a write past the
 * documented bound show. Chunk checks copy the plug-in's chunk out, hand back a fresh copy, and
 * compare both the bytes and the parameters bit for bit. Output checks scan a block for subnormal
 * samples and, given finite input, for non-finite ones.
 */
#include "tests/host/PluginInvariants.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qvtest
{

namespace
{

constexpr unsigned char kGuard = 0xA5;
// Every bound passed here is at most 64, so this buffer leaves plenty of room to see writes past
// the bound.
constexpr int kBufferBytes = 512;

// Runs a query that writes a text into a roomy buffer of guard bytes: the text
// must end before `bound`, and every byte from `bound` on must be untouched.
template <typename Query>
std::string BoundedText(const char* what, int index, int bound, Query query)
{
  unsigned char buf[kBufferBytes];
  std::memset(buf, kGuard, sizeof(buf));
  query(reinterpret_cast<char*>(buf));
  // The terminator is looked for only before the bound: with bound 32, a 31-character text plus
  // its NUL passes, while a 32-character text does not.
  const void* nul = std::memchr(buf, 0, static_cast<size_t>(bound));
  bool untouched = true;
  for (int i = bound; i < kBufferBytes; ++i) untouched = untouched && buf[i] == kGuard;
  // A query that wrote nothing at all left the guard in place and no text.
  const bool wroteNothing = buf[0] == kGuard && untouched;
  if (wroteNothing || (nul && untouched)) return "";
  // Reaching here means either a terminator was found but bytes past the bound changed ("wrote
  // past"), or no terminator lies before the bound.
  char line[160];
  std::snprintf(line, sizeof(line), "%s %d: text %s its bound of %d bytes", what, index,
                nul ? "wrote past" : "is not terminated within", bound);
  return line;
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The chunk as the plug-in hands it out, copied; false when it gives none.
bool GetChunk(AEffect* effect, bool program, std::vector<uint8_t>* bytes)
{
  bytes->clear();
  void* data = nullptr;
  const intptr_t size = Dispatch(effect, effGetChunk, program ? 1 : 0, 0, &data);
  // A size of 0 or below, a size over 1 GiB, or a null pointer counts as no chunk, so at most 1
  // GiB is ever copied.
  if (size <= 0 || size > (intptr_t(1) << 30) || !data) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes->assign(p, p + size);
  return true;
}

// Handed over as a copy of the host's own, as hosts do.
intptr_t SetChunk(AEffect* effect, bool program, const std::vector<uint8_t>& bytes)
{
  // The copy lives until the dispatch returns; an empty chunk goes over as a null pointer with
  // size 0.
  std::vector<uint8_t> copy(bytes);
  return Dispatch(effect, effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

std::string Compare(const std::vector<float>& a, const std::vector<float>& b, const char* when)
{
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
    {
      char line[160];
      std::snprintf(line, sizeof(line), "parameter %zu changed from %.9g to %.9g %s", i, a[i], b[i], when);
      return line;
    }
  return "";
}

}  // namespace

std::vector<float> ReadParameters(AEffect* effect)
{
  std::vector<float> values;
  for (int i = 0; i < effect->numParams; ++i) values.push_back(effect->getParameter(effect, i));
  return values;
}

std::string CheckTexts(AEffect* effect)
{
  std::string e;
  auto check =
      [&](const char* what, int index, int bound, int32_t opcode, int32_t idx, intptr_t value = 0, float opt = 0.0f)
  {
    // Only the first failure is kept: once e holds a line, every later check returns at once,
    // though the loops still run.
    if (!e.empty()) return;
    e = BoundedText(what, index, bound, [&](char* buf) { Dispatch(effect, opcode, idx, value, buf, opt); });
  };
  check("effect name", 0, kEffectNameBound, effGetEffectName, 0);
  check("vendor string", 0, kVendorTextBound, effGetVendorString, 0);
  check("product string", 0, kVendorTextBound, effGetProductString, 0);
  check("program name", 0, kProgramNameBound, effGetProgramName, 0);
  // Indexes from -2 to two past the last one probe out-of-range handling too; with 3 parameters, i
  // runs from -2 to 4.
  for (int i = -2; i < effect->numParams + 2; ++i)
  {
    check("parameter name", i, kParamTextBound, effGetParamName, i);
    check("parameter label", i, kParamTextBound, effGetParamLabel, i);
    check("parameter display", i, kParamTextBound, effGetParamDisplay, i);
    // The vendor-specific query with index 7 gets the parameter index as its value and each of
    // these floats as opt, including negative, huge and NaN ones.
    for (float v : {0.0f, 0.37f, 1.0f, -5.0f, 1e30f, NAN})
      check("value display", i, kParamTextBound, effVendorSpecific, 7, i, v);
  }
  for (int p = -2; p < effect->numPrograms + 2; ++p)
    check("indexed program name", p, kProgramNameBound, effGetProgramNameIndexed, p);
  // Pin properties are filled with guard bytes first. An answer of 0 means the pin is not
  // described, so its label is not examined.
  for (int pin = 0; pin < 4 && e.empty(); ++pin)
    for (int32_t opcode : {effGetInputProperties, effGetOutputProperties})
    {
      VstPinProperties props;
      std::memset(&props, kGuard, sizeof(props));
      if (Dispatch(effect, opcode, pin, 0, &props) == 0) continue;
      if (!std::memchr(props.label, 0, sizeof(props.label)))
      {
        e = "pin label " + std::to_string(pin) + " is not terminated within its field";
        break;
      }
    }
  return e;
}

std::string CheckParameters(AEffect* effect)
{
  for (int i = 0; i < effect->numParams; ++i)
  {
    const float v = effect->getParameter(effect, i);
    // The test is written negated so that NaN, which fails every comparison, is caught too.
    if (!(v >= 0.0f && v <= 1.0f))
    {
      char line[96];
      std::snprintf(line, sizeof(line), "parameter %d reads %.9g, outside 0..1", i, v);
      return line;
    }
  }
  return "";
}

std::string CheckStateRoundTrip(AEffect* effect)
{
  for (bool program : {true, false})
  {
    const char* which = program ? "program" : "bank";
    std::vector<uint8_t> first, second;
    // A direction with no chunk is skipped entirely.
    if (!GetChunk(effect, program, &first)) continue;
    const std::vector<float> before = ReadParameters(effect);
    // Only an answer of exactly 1 counts as accepting the chunk.
    if (SetChunk(effect, program, first) != 1) return std::string(which) + " chunk as read out was refused";
    const std::string moved = Compare(before, ReadParameters(effect), "by setting its own chunk");
    if (!moved.empty()) return std::string(which) + ": " + moved;
    if (!GetChunk(effect, program, &second)) return std::string(which) + " chunk gone after setting it";
    if (first != second)
      return std::string(which) + " chunk differs after a round trip (" + std::to_string(first.size()) + " then " +
             std::to_string(second.size()) + " bytes)";
  }
  return "";
}

template <typename T>
std::string CheckOutput(T* const* outputs, int channels, int frames, bool finiteInput)
{
  for (int c = 0; c < channels; ++c)
  {
    if (!outputs[c]) continue;
    for (int i = 0; i < frames; ++i)
    {
      const T v = outputs[c][i];
      // Subnormal samples are flagged whatever the input was; non-finite ones only when the input
      // was finite.
      const int kind = std::fpclassify(v);
      const char* bad = kind == FP_SUBNORMAL                 ? "subnormal"
                        : (finiteInput && !std::isfinite(v)) ? "not finite"
                                                             : nullptr;
      if (bad)
      {
        char line[128];
        std::snprintf(line, sizeof(line), "output %d, frame %d of %d: %.9g is %s", c, i, frames, static_cast<double>(v),
                      bad);
        return line;
      }
    }
  }
  return "";
}

// These explicit instantiations let the header declare the template without its body, so only
// float and double are available.
template std::string CheckOutput<float>(float* const*, int, int, bool);
template std::string CheckOutput<double>(double* const*, int, int, bool);

}  // namespace qvtest

// Nanoseconds per nextSample / process / advance call of the building blocks.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Quorvel/blocks/EnvelopeGenerator.h"
#include "Quorvel/blocks/Filter.h"
#include "Quorvel/blocks/MIDIReceiver.h"
#include "Quorvel/blocks/Oscillator.h"

namespace
{

// Attack, decay and sustain of the default envelope, restarted every 44100 samples
// so the stage changes (with their logarithms) are included at their usual rate.
void BM_EnvelopeNextSample(benchmark::State& state)
{
  EnvelopeGenerator env;
  int n = 0;
  for (auto _ : state)
  {
    if (++n == 44100)
    {
      n = 0;
      env.enterStage(kStageAttack);
    }
    benchmark::DoNotOptimize(env.nextSample());
  }
}
BENCHMARK(BM_EnvelopeNextSample);

void BM_OscillatorNextSample(benchmark::State& state)
{
  Oscillator osc;
  osc.setFrequency(6.0);
  osc.setMuted(false);
  osc.setMode(static_cast<OscillatorMode>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(osc.nextSample());
}
BENCHMARK(BM_OscillatorNextSample)->ArgName("mode")->Arg(kOscSaw)->Arg(kOscSquare)->Arg(kOscSine);

void BM_FilterProcess(benchmark::State& state)
{
  Filter filter;
  filter.setCutoff(0.5);
  filter.setResonance(0.5);
  filter.setFilterMode(static_cast<FilterMode>(state.range(0)));
  double x = 0.25;
  for (auto _ : state)
  {
    x = -x;
    benchmark::DoNotOptimize(filter.process(x));
  }
}
BENCHMARK(BM_FilterProcess)->ArgName("mode")->Arg(kFilterLowPass)->Arg(kFilterHighPass)->Arg(kFilterBandPass);

// What the gate stage does per sample and channel: new modulation, feedback, one sample.
void BM_FilterModulatedProcess(benchmark::State& state)
{
  Filter filter;
  filter.setCutoff(0.5);
  filter.setResonance(0.5);
  double x = 0.25, mod = 0.0;
  for (auto _ : state)
  {
    x = -x;
    mod = mod > 0.4 ? -0.4 : mod + 0.001;
    filter.setCutoffMod(mod);
    benchmark::DoNotOptimize(filter.process(x));
  }
}
BENCHMARK(BM_FilterModulatedProcess);

struct Sink
{
  int count = 0;
  void on(int, int) { ++count; }
};

void BM_ReceiverAdvanceEmpty(benchmark::State& state)
{
  MIDIReceiver rx;
  for (auto _ : state)
  {
    rx.advance();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReceiverAdvanceEmpty);

// A 64-sample block with a note-on and a note-off queued before it.
void BM_ReceiverAdvanceBlockWithNotes(benchmark::State& state)
{
  MIDIReceiver rx;
  Sink sink;
  rx.mNoteOn.Connect(&sink, &Sink::on);
  rx.mNoteOff.Connect(&sink, &Sink::on);
  IMidiMsg on, off;
  on.MakeNoteOnMsg(60, 100, 10, 0);
  off.MakeNoteOffMsg(60, 40, 0);
  for (auto _ : state)
  {
    rx.onMessageReceived(off);
    rx.onMessageReceived(on);
    for (int s = 0; s < 64; ++s) rx.advance();
  }
  state.SetItemsProcessed(state.iterations() * 64);
  benchmark::DoNotOptimize(sink.count);
}
BENCHMARK(BM_ReceiverAdvanceBlockWithNotes);

}  // namespace

BENCHMARK_MAIN();

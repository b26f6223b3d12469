// One change to grellan.conf against reading the same text: a file that holds the changed key on every
// line (a hostile file up to the size bound) should cost a change no more than a few readings of it.

#include "support/ratio.hpp"

#include "platform/SettingsFile.hpp"
#include "platform/SettingsText.hpp"

#include <benchmark/benchmark.h>

namespace {

QByteArray heldOnEveryLine(benchmark::State& state) {
  QByteArray text = "[General]\n";
  for (int64_t line = 0; line < state.range(0); ++line) {
    text += "vimKey=fn\n";
  }
  return text;
}

void BM_Read(benchmark::State& state) {
  const QByteArray text = heldOnEveryLine(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(grellan::SettingsFile(text).values());
  }
}
BENCHMARK(BM_Read)->RangeMultiplier(8)->Range(1 << 9, 1 << 17)->Unit(benchmark::kMillisecond);

void BM_SetKeyHeldOnEveryLine(benchmark::State& state) {
  const QByteArray text = heldOnEveryLine(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(grellan::withSetting(text, "vimKey", QString("\"caps_lock\"")));
  }
}
BENCHMARK(BM_SetKeyHeldOnEveryLine)->RangeMultiplier(8)->Range(1 << 9, 1 << 17)->Unit(benchmark::kMillisecond);
HBD_BENCH_RATIO("BM_SetKeyHeldOnEveryLine", "BM_Read");

} // namespace

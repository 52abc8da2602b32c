// How long long work takes to stop once a cancel is asked for: the time from raising the flag
// (on another thread, a set moment after the start) to the command's exception, with the picture
// and the undo store put back. The window adds at most one event interval (15 ms) before it
// raises the flag. Arguments: the delay before the request in ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "bench_images.h"
#include "engine/cancel.h"
#include "shell/auto_convert.h"
#include "shell/session.h"

namespace {

using Clock = std::chrono::steady_clock;
using mondoray::Session;

const std::string& Scratch() {
  static const std::string path = (std::filesystem::temp_directory_path() / "mondoray_cancel_bench").string();
  std::filesystem::create_directories(path);
  return path;
}

void Measure(benchmark::State& state, const std::function<void(Session&)>& command) {
  Session session;
  mondoray::bench::MakePhotoLike(session.Image(), 6000, 4000);
  session.processor.onProgress = [](mondoray::Processor&, int) {};  // as the window: reports on
  const auto delay = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    mondoray::CancelFlag cancel;
    const mondoray::CancelScope scope(&cancel);
    Clock::time_point asked{};
    std::jthread asker([&] {
      std::this_thread::sleep_for(delay);
      asked = Clock::now();
      cancel.Request();
    });
    bool cancelled = false;
    try {
      command(session);
    } catch (const mondoray::OperationCancelled&) {
      cancelled = true;
    }
    const Clock::time_point stopped = Clock::now();
    asker.join();
    if (!cancelled) {
      state.SkipWithError("the command ended before the cancel");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stopped - asked).count());
  }
}

void BM_CancelResize(benchmark::State& state) {
  Measure(state, [](Session& s) { s.Resize(10629, 7972, mondoray::ResampleFilter::Bicubic); });
}
void BM_CancelConversion(benchmark::State& state) {
  Measure(state, [](Session& s) { mondoray::AutoConvert(s.processor); });
}
void BM_CancelWallis(benchmark::State& state) {
  Measure(state, [](Session& s) { s.ApplyFilter(mondoray::FilterType::WallisFilter, 100, 5); });
}
void BM_CancelJpegSave(benchmark::State& state) {
  Measure(state, [](Session& s) { s.Save(Scratch() + "/out.jpg"); });
}
void BM_CancelTiffSave(benchmark::State& state) {
  Measure(state, [](Session& s) { s.Save(Scratch() + "/out.tif"); });
}

}  // namespace

BENCHMARK(BM_CancelResize)->Arg(300)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelConversion)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelWallis)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelJpegSave)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelTiffSave)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

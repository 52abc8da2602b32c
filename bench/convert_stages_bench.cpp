// Wall time of each stage of one conversion of a real photo, as `mondoray-cli convert` runs it:
// open, the five steps of the conversion on open, and the save (the thumbnail refresh and the
// JPEG write, which run side by side).
//   convert_stages_bench PHOTO [OUT.jpg]

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "shell/filter_step.h"
#include "shell/session.h"
#include "tonal/tonal.h"

namespace {

double Seconds(const std::function<void()>& stage) {
  const auto start = std::chrono::steady_clock::now();
  stage();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PHOTO [OUT.jpg]\n", argv[0]);
    return 2;
  }
  const std::string out = argc > 2 ? argv[2] : "/tmp/convert_stages_bench.jpg";
  mondoray::Session session;
  mondoray::Processor& proc = session.processor;
  const std::pair<const char*, std::function<void()>> stages[] = {
      {"open (read, decode)", [&] { session.Open(argv[1]); }},
      {"GainOffsetStretch", [&] { mondoray::GainOffsetStretch(proc); }},
      {"DepthCorrection at 20 %", [&] { FilterImage(proc, mondoray::FilterType::ConversionDepthCorrection, 20); }},
      {"GreyWorldBalance at 20 %", [&] { FilterImage(proc, mondoray::FilterType::ConversionGreyWorld, 20); }},
      {"GreyByLuminance", [&] { mondoray::GreyByLuminance(proc); }},
      {"ContrastEqualize", [&] { mondoray::ContrastEqualize(proc, 0.37); }},
      {"save (thumbnail, write JPEG)", [&] { session.Save(out); }},
  };
  double total = 0;
  for (const auto& [name, stage] : stages) {
    const double s = Seconds(stage);
    total += s;
    std::printf("%-32s %7.1f ms\n", name, s * 1000);
  }
  std::printf("%-32s %7.1f ms\n", "total", total * 1000);
}

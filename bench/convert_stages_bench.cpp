// Wall time of each stage of one conversion of a real photo, as `mondoray-cli convert` runs it:
// open, the five steps of the conversion on open, and the save (the thumbnail refresh and the
// JPEG write, which run side by side). The save is then timed in turns as convert writes the grey
// picture, one channel, and with three (--channels rgb): the medians and the files' sizes. With
// MIX, the grey step and the contrast are those of convert --mix MIX.
//   convert_stages_bench PHOTO [OUT.jpg] [SAVES] [MIX]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/edit.h"
#include "shell/edit_values.h"
#include "shell/filter_step.h"
#include "shell/session.h"
#include "tonal/grey_mix.h"
#include "tonal/tonal.h"

namespace {

double Seconds(const std::function<void()>& stage) {
  const auto start = std::chrono::steady_clock::now();
  stage();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PHOTO [OUT.jpg] [SAVES] [MIX]\n", argv[0]);
    return 2;
  }
  const std::string out = argc > 2 ? argv[2] : "/tmp/convert_stages_bench.jpg";
  const int saves = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  const bool mixed = argc > 4;
  const mondoray::GreyMixSettings mix = mixed ? mondoray::GreyMixOf(mondoray::ParseEdit(std::string("mix=") + argv[4])) : mondoray::GreyMixSettings{};
  mondoray::Session session;
  mondoray::Processor& proc = session.processor;
  // At the quality the open takes from the photo, as convert saves.
  const auto save = [&](const std::string& name, mondoray::Channels channels) {
    mondoray::WriteOptions options = session.writeOptions;
    options.channels = channels;
    session.Save(name, options);
  };
  const std::pair<const char*, std::function<void()>> stages[] = {
      {"open (read, decode)", [&] { session.Open(argv[1]); }},
      {"GainOffsetStretch", [&] { mondoray::GainOffsetStretch(proc); }},
      {"DepthCorrection at 20 %", [&] { FilterImage(proc, mondoray::FilterType::ConversionDepthCorrection, 20); }},
      {"GreyWorldBalance at 20 %", [&] { FilterImage(proc, mondoray::FilterType::ConversionGreyWorld, 20); }},
      {mixed ? "GreyMixEqualized (grey, contrast)" : "GreyByLuminance",
       [&] { mixed ? mondoray::GreyMixEqualized(proc, mix, 0.37) : mondoray::GreyByLuminance(proc); }},
      {mixed ? "(in the above)" : "ContrastEqualize", [&] {
         if (!mixed) mondoray::ContrastEqualize(proc, 0.37);
       }},
      {"save (thumbnail, write JPEG)", [&] { save(out, mondoray::Channels::Auto); }},
  };
  double total = 0;
  for (const auto& [name, stage] : stages) {
    const double s = Seconds(stage);
    total += s;
    std::printf("%-32s %7.1f ms\n", name, s * 1000);
  }
  std::printf("%-32s %7.1f ms\n", "total", total * 1000);

  const std::string rgbOut = out + ".rgb.jpg";
  std::vector<double> greyTimes, rgbTimes;
  for (int i = 0; i < saves; ++i) {
    greyTimes.push_back(Seconds([&] { save(out, mondoray::Channels::Auto); }));
    rgbTimes.push_back(Seconds([&] { save(rgbOut, mondoray::Channels::Rgb); }));
  }
  std::printf("\nsave, median of %d in turns:\n", saves);
  std::printf("%-32s %7.1f ms %12ju bytes\n", "one channel (convert)", Median(greyTimes) * 1000,
              static_cast<uintmax_t>(std::filesystem::file_size(out)));
  std::printf("%-32s %7.1f ms %12ju bytes\n", "three channels (--channels rgb)", Median(rgbTimes) * 1000,
              static_cast<uintmax_t>(std::filesystem::file_size(rgbOut)));
}

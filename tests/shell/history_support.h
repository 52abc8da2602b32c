#pragma once
// What the tests of the session's history, recipes and going back share: a small photo written to
// a file, and a history as the texts of its edits.

#include <string>
#include <vector>

#include "shell/edit.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray::test {

// A width x height PNG of a fixed pattern, written as dir/name; returns its path.
inline std::string WritePhoto(const ScratchDir& dir, const std::string& name, int width, int height) {
  Session maker;
  MakeRGB(maker.Image(), width, height, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(3 * x + y), static_cast<uint8_t>(5 * y), static_cast<uint8_t>((x * y) % 251)};
  });
  const std::string path = dir.Path(name);
  maker.Save(path);
  return path;
}

inline std::vector<std::string> Texts(const std::vector<Edit>& edits) {
  std::vector<std::string> texts;
  for (const Edit& e : edits) texts.push_back(PrintEdit(e));
  return texts;
}

}  // namespace mondoray::test

// The film grain as a grain edit's arguments and back.

#include "shell/edit_values.h"

namespace mondoray {

Edit GrainEditOf(const FilmGrainSettings& grain) {
  Edit edit{"grain",
            {"size=" + NumberText(grain.size), "strength=" + std::to_string(grain.strength),
             "bias=" + std::to_string(grain.bias)},
            1};
  if (grain.seed != 0) edit.arguments.push_back("seed=" + std::to_string(grain.seed));
  return edit;
}

FilmGrainSettings GrainOf(const Edit& edit) {
  // The arguments are canonical (ParseEdit checked them).
  FilmGrainSettings grain;
  for (const std::string& argument : edit.arguments) {
    const size_t eq = argument.find('=');
    const std::string key = argument.substr(0, eq), value = argument.substr(eq + 1);
    if (key == "size")
      grain.size = std::stod(value);
    else if (key == "strength")
      grain.strength = std::stoi(value);
    else if (key == "bias")
      grain.bias = std::stoi(value);
    else if (key == "seed")
      grain.seed = std::stoull(value);
  }
  return grain;
}

}  // namespace mondoray

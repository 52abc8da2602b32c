#include "cli/convert_recipe.h"

#include <filesystem>

#include "cli/usage_error.h"

namespace mondoray::cli {

Recipe LoadRecipeOption(const std::string& path) {
  // "--recipe depth=0.35,85" or "--recipe shoot": a step or a name where a path belongs.
  std::error_code error;
  if (path.find('/') == std::string::npos && !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
    throw UsageError("--recipe \"" + path +
                     "\" is no file here; --recipe takes the path of a recipe file (e.g. ./shoot.recipe), "
                     "not a step or a name");
  try {
    return Recipe::Load(path);
  } catch (const RecipeError& e) {
    throw UsageError(e.what());
  } catch (const Error& e) {
    throw UsageError("--recipe " + std::string(e.what()));
  }
}

}  // namespace mondoray::cli

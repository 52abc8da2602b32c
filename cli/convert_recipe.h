#pragma once
// --recipe FILE of convert and apply: the recipe file read and checked whole before any photo is
// touched, so that a fault in it costs no time and leaves no file.

#include <string>

#include "shell/recipe.h"

namespace mondoray::cli {

// The recipe at path. Throws UsageError naming the file and the cause when it is no readable
// regular file (with a hint when the name looks like a step or a recipe's name rather than a
// path) or when its text has a fault ("FILE:LINE:COLUMN: ...").
Recipe LoadRecipeOption(const std::string& path);

}  // namespace mondoray::cli

// mondoray-cli apply IN OUT [--recipe FILE] STEP...: load, run the recipe's edits and the steps in
// order, write by OUT's extension.

#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/convert_recipe.h"
#include "cli/steps.h"
#include "cli/usage_error.h"
#include "engine/errors.h"
#include "imagefiles/file_identity.h"
#include "imagefiles/image_io.h"
#include "shell/session.h"

namespace mondoray::cli {

namespace {

void PrintApplyHelp() {
  std::cout << "Usage: mondoray-cli apply IN OUT [--recipe FILE] [STEP...]\n\n"
               "Loads IN, applies the steps in order (no automatic conversion) and writes OUT in the\n"
               "format of its extension, with the picture's own channels (pixel-format=grey8 makes a\n"
               "grey picture one channel). STEP is name or name=a,b,c; names are case-insensitive.\n\n"
               "Options:\n"
               "  --recipe FILE  apply the edits of the recipe FILE first (one a line, written as\n"
               "                 the steps; see mondoray-cli(1)), then the STEPs\n\n"
               "Steps:\n"
            << EditHelp();
}

}  // namespace

int RunApply(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      PrintApplyHelp();
      return kExitOk;
    }
  // --recipe FILE (or =FILE) anywhere; the other arguments are IN, OUT and the steps.
  std::optional<Recipe> recipe;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string path;
    if (args[i] == "--recipe") {
      if (i + 1 >= args.size()) throw UsageError("--recipe needs the path of a recipe file");
      path = args[++i];
    } else if (args[i].starts_with("--recipe=")) {
      path = args[i].substr(9);
    } else {
      rest.push_back(args[i]);
      continue;
    }
    if (recipe) throw UsageError("--recipe is given twice; put every edit in one recipe");
    recipe = LoadRecipeOption(path);
  }
  if (rest.size() < 2)
    throw UsageError("apply needs IN and OUT; usage: mondoray-cli apply IN OUT [--recipe FILE] STEP...");
  const std::string& in = rest[0];
  const std::string& out = rest[1];
  if (!CanSaveExtension(out))
    throw UsageError("cannot write \"" + out + "\": its extension names no format that can be written");
  if (IdentifyFile(in) == IdentifyFile(out))
    throw UsageError("OUT " + out + " is the input " + in + "; choose another output");
  // Every step is parsed before any work, so a typo costs no time and leaves no file.
  std::vector<std::pair<std::string, Edit>> steps;
  for (size_t i = 2; i < rest.size(); ++i) steps.emplace_back(rest[i], ParseStep(rest[i]));

  // The same road as the desktop program, without the automatic conversion: the JPEG quality
  // is taken over from the source and the saved EXIF thumbnail shows the result.
  Session session;
  // A snapshot nobody can return to would only cost memory.
  session.undo.SetLimit(0);
  session.Open(in);
  if (!session.fileInfo.loadWarning.empty())
    std::cerr << "mondoray-cli: warning: " << in << ": " << session.fileInfo.loadWarning << '\n';
  if (recipe) {
    try {
      ApplyRecipe(session, *recipe);
    } catch (const std::bad_alloc&) {
      throw Error("the recipe " + recipe->FileName() + " failed on " + in + ": not enough memory");
    } catch (const ImageFileError&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(in + ": " + e.what());
    }
  }
  for (const auto& [text, edit] : steps) {
    try {
      session.Apply(edit);
    } catch (const ImageFileError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw Error("step " + text + " failed on " + in + ": not enough memory");
    } catch (const std::exception& e) {
      throw Error("step " + text + " failed on " + in + ": " + e.what());
    }
  }
  const std::string problem = SaveSizeProblem(out, session.Image().Width(), session.Image().Height());
  if (!problem.empty())
    throw ImageFileError(in, (!steps.empty() ? "after the steps, " : recipe ? "after the recipe, " : "") + problem +
                                 ", the format of " + out);
  session.Save(out);
  return kExitOk;
}

}  // namespace mondoray::cli

#pragma once
// The steps of `mondoray-cli apply` are edits of the core (shell/edit.h): their table, ranges,
// defaults and help live there; the command line reads them as usage errors.

#include <string>
#include <vector>

#include "shell/edit.h"

namespace mondoray::cli {

using StepDef = EditKind;
inline const std::vector<StepDef>& AllSteps() { return EditKinds(); }
// Parses "name" or "name=a,b,c" (names and aliases case-insensitive); throws UsageError with
// the message of the EditError.
Edit ParseStep(const std::string& text);
inline std::string StepHelp() { return EditHelp(); }

}  // namespace mondoray::cli

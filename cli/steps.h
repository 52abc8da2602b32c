#pragma once
// The steps of `mondoray-cli apply` are edits of the core (shell/edit.h): their table, ranges,
// defaults and help live there; the command line reads them as usage errors.

#include <string>

#include "shell/edit.h"

namespace mondoray::cli {

// Parses "name" or "name=a,b,c" (names and aliases case-insensitive); throws UsageError with
// the message of the EditError.
Edit ParseStep(const std::string& text);

}  // namespace mondoray::cli

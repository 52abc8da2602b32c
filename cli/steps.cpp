/*
 * Passes text to ParseEdit, so that an EditError reaches the command line as a UsageError.
 */
#include "cli/steps.h"

#include "cli/usage_error.h"

namespace mondoray::cli {

Edit ParseStep(const std::string& text) {
  try {
    return ParseEdit(text);
  } catch (const EditError& e) {
    throw UsageError(e.what());
  }
}

}  // namespace mondoray::cli

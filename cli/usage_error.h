#pragma once

#include <stdexcept>

namespace mondoray::cli {

// A wrong command line: exit code 2, the message says what is wrong and what is expected.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mondoray::cli

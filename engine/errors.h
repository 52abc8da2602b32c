#pragma once
// Exceptions of the core. Messages are complete sentences a user can act on.

#include <stdexcept>
#include <string>

namespace mondoray {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An in-place conversion between two pixel formats that the program never needs.
class UnsupportedConversion : public Error {
 public:
  using Error::Error;
};

// A file that cannot be read or written; the message names the file and the cause.
class ImageFileError : public Error {
 public:
  ImageFileError(const std::string& path, const std::string& cause) : Error(path + ": " + cause), cause_(cause) {}
  const std::string& Cause() const { return cause_; }

 private:
  std::string cause_;
};

}  // namespace mondoray

#pragma once
// Codec modules: shared libraries holding the readers and writers of formats whose libraries
// cost more to load than a typical run can spare. The codec table keeps such a format's sniff
// function in the core; its read and write forward to the module, which is loaded from the
// running program's own folder on first use and stays loaded until the process ends.
//
// A module is built from the same sources as the program and uses the program's core (its
// bitmap, size checks and settings) through the symbols the program exports: one copy of
// every setting, whichever side reads it.

#include <span>
#include <string_view>

#include "imagefiles/codec.h"

namespace mondoray {

struct CodecModuleEntry {
  std::string_view codec;  // the codec table's name of the format
  CodecReader read;        // null when the module does not read the format
  CodecWriter write;       // null when the module does not write it
};

struct CodecModule {
  const char* version;  // MONDORAY_VERSION of the build that made the module
  std::span<const CodecModuleEntry> codecs;
};

// Failing to load a module or to find the format in it: the installation is incomplete,
// whatever the file holds.
class CodecModuleError : public CodecError {
 public:
  using CodecError::CodecError;
};

// The reader or writer of codec in the module file (a bare file name), loading the module on
// first use. Throws CodecModuleError naming the module's path and the problem.
CodecReader ModuleReader(std::string_view moduleFile, std::string_view codec);
CodecWriter ModuleWriter(std::string_view moduleFile, std::string_view codec);

}  // namespace mondoray

// The one symbol a module exports.
extern "C" __attribute__((visibility("default"))) const mondoray::CodecModule* MondorayCodecModule();

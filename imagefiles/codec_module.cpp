#include "imagefiles/codec_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace mondoray {

namespace {

// The outcome of loading one module file, kept for the life of the process like the module.
struct LoadedModule {
  std::string path;
  const CodecModule* module = nullptr;
  std::string problem;  // why module is null
};

// dlerror() begins with the path the message already names.
std::string LoaderProblem(const std::string& path) {
  const char* error = dlerror();
  std::string text = error ? error : "unknown error";
  if (text.starts_with(path + ": ")) text.erase(0, path.size() + 2);
  return text;
}

LoadedModule Load(std::string_view moduleFile) {
  LoadedModule loaded;
  // The program's own file, as the kernel knows it: neither the working folder nor the
  // environment can point the search elsewhere.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    loaded.path = std::string(moduleFile);
    loaded.problem = "the program's own folder is unknown (/proc/self/exe: " + error.message() + ")";
    return loaded;
  }
  loaded.path = (program.parent_path() / moduleFile).string();
  // An absolute path: the dynamic loader looks nowhere else for it.
  void* handle = dlopen(loaded.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    loaded.problem = LoaderProblem(loaded.path);
    return loaded;
  }
  const auto entryPoint = reinterpret_cast<decltype(&MondorayCodecModule)>(dlsym(handle, "MondorayCodecModule"));
  if (!entryPoint) {
    loaded.problem = "it is not a codec module (" + LoaderProblem(loaded.path) + ")";
    dlclose(handle);
    return loaded;
  }
  const CodecModule* module = entryPoint();
  if (std::string_view(module->version) != MONDORAY_VERSION) {
    loaded.problem = std::string("it belongs to version ") + module->version + ", the program is version " +
                     MONDORAY_VERSION;
    dlclose(handle);
    return loaded;
  }
  // Never closed: readers may run until the process ends.
  loaded.module = module;
  return loaded;
}

// The module's entry for codec; reading says which of its functions the caller needs.
const CodecModuleEntry& ModuleEntry(std::string_view moduleFile, std::string_view codec, bool reading) {
  static std::mutex mutex;
  static std::map<std::string, LoadedModule, std::less<>> modules;
  const LoadedModule* loaded = nullptr;
  {
    // Loading under the lock: a second thread waits for the first load instead of repeating it.
    std::lock_guard lock(mutex);
    auto found = modules.find(moduleFile);
    if (found == modules.end()) found = modules.emplace(std::string(moduleFile), Load(moduleFile)).first;
    loaded = &found->second;
  }
  const std::string name = "the " + std::string(codec) + " support module " + loaded->path;
  if (!loaded->module) throw CodecModuleError(name + " could not be loaded: " + loaded->problem);
  for (const CodecModuleEntry& entry : loaded->module->codecs)
    if (entry.codec == codec && (reading ? entry.read != nullptr : entry.write != nullptr)) return entry;
  throw CodecModuleError(name + (reading ? " cannot read " : " cannot write ") + std::string(codec) + " files");
}

}  // namespace

CodecReader ModuleReader(std::string_view moduleFile, std::string_view codec) {
  return ModuleEntry(moduleFile, codec, true).read;
}

CodecWriter ModuleWriter(std::string_view moduleFile, std::string_view codec) {
  return ModuleEntry(moduleFile, codec, false).write;
}

}  // namespace mondoray

#pragma once
// The subcommands of mondoray-cli. Each returns the process exit code:
// 0 done, 1 the work failed, 2 a usage error.

#include <string>
#include <string_view>
#include <vector>

namespace mondoray::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(const std::vector<std::string>& args);  // arguments after the command name
};

int RunApply(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);

const std::vector<Command>& AllCommands();
// The whole program: argv[0] is skipped.
int RunCli(int argc, const char* const* argv);

}  // namespace mondoray::cli

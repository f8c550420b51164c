#include "platform/foundation/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace platform {

namespace {

// Closes what it holds when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool makePipe(Fd& read, Fd& write) {
  int fds[2];
  // Close-on-exec, so that children other threads start at the same time never inherit it.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read.fd = fds[0];
  write.fd = fds[1];
  return true;
}

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    if (!overrides.contains(name)) variables.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) variables.push_back(name + "=" + value);
  return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Reads both pipes until both are closed.
void drain(Fd& out, Fd& err, std::string& outText, std::string& errText) {
  std::array<char, 65536> buffer{};
  while (out.fd >= 0 || err.fd >= 0) {
    std::array<pollfd, 2> polled{pollfd{out.fd, POLLIN, 0}, pollfd{err.fd, POLLIN, 0}};
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      Fd& fd = i == 0 ? out : err;
      if (fd.fd < 0 || polled[i].revents == 0) continue;
      const ssize_t n = ::read(fd.fd, buffer.data(), buffer.size());
      if (n > 0) {
        (i == 0 ? outText : errText).append(buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fd.reset();
      }
    }
  }
}

}  // namespace

Expected<ProgramOutcome> runProgram(const ProgramRun& run) {
  Fd outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
    return Error{"cannot start " + run.program.string() + ": " + std::strerror(errno)};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO);

  std::vector<std::string> arguments{run.program.string()};
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv = pointers(arguments);
  std::vector<std::string> variables = childEnvironment(run.environment);
  std::vector<char*> envp = pointers(variables);

  pid_t child = -1;
  const int spawned =
      ::posix_spawn(&child, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return Error{"cannot start " + run.program.string() + ": " + std::strerror(spawned)};
  }
  outWrite.reset();
  errWrite.reset();

  ProgramOutcome outcome;
  drain(outRead, errRead, outcome.out, outcome.err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Error{"cannot wait for " + run.program.string()};
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

std::filesystem::path runningProgramDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error) : self.parent_path();
}

}  // namespace platform

#pragma once
// Starting another program and collecting what it writes, as tools that drive the hosts need
// (the gallery starts each host as the phone OS would). Thread-safety: any number of threads may
// run programs at once; each call waits for its own child only. The child's standard input is
// /dev/null.
//
//   auto ran = runProgram({.program = bin / "NivoraWidgetExtension", .arguments = {"catalogue"}});
//   if (!ran) ...ran.error()...            // could not be started
//   else if (ran->status != 0) ...ran->err...

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Expected.h"

namespace platform {

struct ProgramRun {
  std::filesystem::path program;  // started as given, not looked up in PATH
  std::vector<std::string> arguments;
  // Variables set for the child on top of this process's environment.
  std::map<std::string, std::string> environment;
};

struct ProgramOutcome {
  // The exit status; 128 + the signal's number when a signal ended it.
  int status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program to its end. Fails only when it cannot be started (no such file, not
// executable, out of processes); a program that fails says so in its outcome.
Expected<ProgramOutcome> runProgram(const ProgramRun& run);

// The folder of the running program, where a tool finds the programs it starts; the working
// directory when it cannot be told.
std::filesystem::path runningProgramDirectory();

}  // namespace platform

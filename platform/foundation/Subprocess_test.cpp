#include "platform/foundation/Subprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

ProgramOutcome shell(const std::string& script, std::map<std::string, std::string> env = {}) {
  auto ran = runProgram({.program = "/bin/sh", .arguments = {"-c", script}, .environment = env});
  EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.error());
  return ran.ok() ? *ran : ProgramOutcome{};
}

TEST(SubprocessTest, CollectsBothStreamsAndTheStatus) {
  struct Case {
    std::string script;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
      {"printf %s \"$GREETING\"", 0, "hello there", ""},
      {"read line || echo eof", 0, "eof\n", ""},  // standard input is empty
      {"kill -9 $$", 128 + 9, "", ""},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = shell(c.script, {{"GREETING", "hello there"}});
    EXPECT_EQ(outcome.status, c.status) << c.script;
    EXPECT_EQ(outcome.out, c.out) << c.script;
    EXPECT_EQ(outcome.err, c.err) << c.script;
  }
}

// Both pipes are read together: a child filling one while the other is not read would block.
TEST(SubprocessTest, LargeOutputOnBothStreamsDoesNotBlock) {
  const ProgramOutcome outcome =
      shell("head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2; head -c 5 /dev/zero");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.size(), 1000005u);
  EXPECT_EQ(outcome.err.size(), 1000000u);
}

TEST(SubprocessTest, AProgramThatCannotStartIsAnError) {
  for (const char* program : {"/nonexistent/program", "/etc/hostname"}) {
    auto ran = runProgram({.program = program, .arguments = {}, .environment = {}});
    ASSERT_FALSE(ran.ok()) << program;
    EXPECT_NE(ran.error().find(program), std::string::npos) << ran.error();
  }
}

// Children started at once from several threads each get their own output.
TEST(SubprocessTest, ThreadsRunProgramsSideBySide) {
  std::vector<std::string> outs(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < outs.size(); ++i) {
    threads.emplace_back([&outs, i] {
      auto ran = runProgram({.program = "/bin/sh",
                             .arguments = {"-c", "sleep 0.05; echo " + std::to_string(i)},
                             .environment = {}});
      if (ran) outs[i] = ran->out;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < outs.size(); ++i) EXPECT_EQ(outs[i], std::to_string(i) + "\n");
}

}  // namespace
}  // namespace platform

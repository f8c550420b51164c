/*
 * Captures printLine() in string streams to check that lines stay whole, redirects nest and a
 * closed gate silences just the thread bound to it. Writer threads are joined before the streams
 * are read, since reading a stream takes no lock.
 */
#include "platform/notifications/StandardOutput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(StandardOutput, EveryCallIsOneWholeLine) {
  std::ostringstream outer, inner;
  {
    const StandardOutputRedirect toOuter(outer);
    printLine("Error downloading image: Could not resolve host: a\nb.invalid");
    {
      const StandardOutputRedirect toInner(inner);
      printLine("carriage\r\nreturn");
    }
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
      writers.emplace_back([] {
        for (int j = 0; j < 50; ++j) printLine("0123456789");
      });
    for (std::thread& writer : writers) writer.join();
  }
  // Carriage return and line feed are replaced one by one, hence two spaces.
  EXPECT_EQ(inner.str(), "carriage  return\n");
  std::istringstream lines(outer.str());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "Error downloading image: Could not resolve host: a b.invalid");
  int count = 0;
  for (; std::getline(lines, line); ++count) EXPECT_EQ(line, "0123456789");
  // Four writers times 50 lines; torn or merged lines would break this count or the comparison
  // above.
  EXPECT_EQ(count, 200);
}

TEST(StandardOutput, AClosedGateSilencesOnlyTheThreadsInsideIt) {
  std::ostringstream out;
  const StandardOutputRedirect redirect(out);
  const StandardOutputGate gate;
  std::thread gated([gate] {
    const StandardOutputGate::Scope scope(gate);
    printLine("before");
    gate.close();
    printLine("after");
    {
      // The inner gate replaces the closed one instead of adding to it; "after again" then shows
      // the closed one restored.
      const StandardOutputGate::Scope open(StandardOutputGate{});
      printLine("inner open gate");
    }
    printLine("after again");
  });
  gated.join();
  printLine("host");  // a thread outside the gate
  EXPECT_EQ(out.str(), "before\ninner open gate\nhost\n");
}

}  // namespace
}  // namespace platform

// A loopback server for the whole-process benchmarks: serves a picture of the given size at
// /picture.png on 127.0.0.1, prints its address on the first line of standard output and runs
// until it gets SIGINT or SIGTERM.
//
//   picture_server [BYTES]     (default 1048576)

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/net/testing/LoopbackServer.h"

int main(int argc, char** argv) {
  long size = 1024 * 1024;
  if (argc > 2 || (argc == 2 && (size = std::strtol(argv[1], nullptr, 10)) <= 0)) {
    std::fprintf(stderr, "usage: picture_server [BYTES]\n");
    return 2;
  }
  // The server's threads inherit the blocked signals, so only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // A PNG signature, then bytes that do not compress.
  std::string picture = "\x89PNG\r\n\x1a\n";
  unsigned state = 2463534242u;
  while (picture.size() < static_cast<size_t>(size)) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    picture += static_cast<char>(state & 0xFF);
  }
  picture.resize(static_cast<size_t>(size));

  platform::testing::LoopbackServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "picture_server: no port to listen on\n");
    return 1;
  }
  server.serve("/picture.png", 200, std::move(picture), "image/png");
  std::printf("%s\n", server.url("/picture.png").c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}

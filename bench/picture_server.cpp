// A loopback server for the demo and the whole-process benchmarks: serves a picture at
// /picture.png on 127.0.0.1, prints its address on the first line of standard output and runs
// until it gets SIGINT or SIGTERM.
//
//   picture_server [BYTES]          a PNG signature, then noise: BYTES in all (default 1048576);
//                                   nothing decodes it, for programs that only store pictures
//   picture_server --png [BYTES]    a real PNG of noise pixels, about BYTES in all (default
//                                   1048576), stored without compression so its size is known
//   picture_server --png-size WxH   a real PNG of noise pixels, W x H (each 1...8192)
//   picture_server --file FILE      the file's bytes

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/net/testing/LoopbackServer.h"

namespace {

constexpr long kDefaultBytes = 1024 * 1024;

// Bytes that do not compress.
class Noise {
 public:
  char next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<char>(state_ & 0xFF);
  }

 private:
  unsigned state_ = 2463534242u;
};

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
  appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + std::string(data);
  png += typed;
  appendBigEndian(png, crc32(typed));
}

// An RGB PNG of `width` x `height` pixels of noise, its rows in zlib's stored blocks.
std::string noisePNG(std::uint32_t width, std::uint32_t height) {
  const size_t kRow = 1 + static_cast<size_t>(width) * 3;  // filter byte, then the pixels
  Noise noise;
  std::string raw;
  raw.reserve(kRow * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (size_t i = 1; i < kRow; ++i) raw += noise.next();
  }

  std::string zlib = "\x78\x01";
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);  // BFINAL, stored
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib.append(raw, at, length);
  }
  std::uint32_t a = 1, b = 0;  // Adler-32
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  appendBigEndian(zlib, (b << 16) | a);

  std::string header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", zlib);
  appendChunk(png, "IEND", "");
  return png;
}

// A PNG 512 pixels wide, as many rows tall as `bytes` allows (at least one).
std::string noisePNG(long bytes) {
  constexpr long kRow = 1 + 512 * 3;
  return noisePNG(512, static_cast<std::uint32_t>(std::max<long>(1, bytes / kRow)));
}

bool parseBytes(const char* text, long& bytes) {
  char* end = nullptr;
  bytes = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && bytes > 0 && bytes <= 1024L * 1024 * 1024;
}

int usage() {
  std::fprintf(stderr,
               "usage: picture_server [BYTES] | --png [BYTES] | --png-size WIDTHxHEIGHT | "
               "--file FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string picture;
  long bytes = kDefaultBytes;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--file") {
    if (argc != 3) return usage();
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "picture_server: cannot read %s\n", argv[2]);
      return 1;
    }
    picture.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else if (mode == "--png-size") {
    unsigned width = 0, height = 0;
    char end = 0;
    if (argc != 3 || std::sscanf(argv[2], "%ux%u%c", &width, &height, &end) != 2 || width == 0 ||
        height == 0 || width > 8192 || height > 8192) {
      return usage();
    }
    picture = noisePNG(width, height);
  } else if (mode == "--png") {
    if (argc > 3 || (argc == 3 && !parseBytes(argv[2], bytes))) return usage();
    picture = noisePNG(bytes);
  } else {
    if (argc > 2 || (argc == 2 && !parseBytes(argv[1], bytes))) return usage();
    picture = "\x89PNG\r\n\x1a\n";
    Noise noise;
    while (picture.size() < static_cast<size_t>(bytes)) picture += noise.next();
    picture.resize(static_cast<size_t>(bytes));
  }

  // The server's threads inherit the blocked signals, so only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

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

// The constraint texts of an interface file, reached directly: each line of the input is one
// constraint of a fixed file with a label, a plain view and a stack, so the fuzzer spends its time
// on the constraint grammar, not on getting JSON right. Checks: fuzz/FuzzInterface.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzInterface.h"

namespace {

// The line as a JSON string: quotes, backslashes and control characters escaped, every other byte
// as it is (ill-formed UTF-8 stays ill-formed, which the file's reader must refuse).
std::string quoted(std::string_view line) {
  std::string out = "\"";
  for (const char c : line) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// Labels measure text: fontconfig keeps its patterns for the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string constraints;
  for (int count = 0; !rest.empty() && count < 32; ++count) {
    const size_t end = rest.find('\n');
    if (!constraints.empty()) constraints += ',';
    constraints += quoted(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  nivora::fuzz::checkInterface(
      R"({"views":{"id":"root","class":"UIView","subviews":[)"
      R"({"id":"a","class":"UILabel","text":"Full moon"},{"id":"b","class":"UIView"},)"
      R"({"id":"s","class":"UIStackView","subviews":[{"id":"c","class":"UIView"}]}]},)"
      R"("constraints":[)" +
      constraints + "]}");
  return 0;
}

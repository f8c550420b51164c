// The constraint texts of an interface file, reached directly: each line of the input is one
// constraint of a fixed file with a label, a plain view and a stack, so the fuzzer spends its time
// on the constraint grammar, not on getting JSON right. Checks: fuzz/FuzzInterface.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInterface.h"
#include "fuzz/FuzzJson.h"

// Labels measure text: fontconfig keeps its patterns for the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string constraints;
  for (int count = 0; !rest.empty() && count < 32; ++count) {
    const size_t end = rest.find('\n');
    if (!constraints.empty()) constraints += ',';
    constraints += nivora::fuzz::quotedJson(rest.substr(0, end));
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

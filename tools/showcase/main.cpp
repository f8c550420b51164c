#include <iostream>

#include "tools/showcase/NivoraUIShowcase.h"

// fontconfig keeps a few patterns until exit; sanitizer builds would otherwise fail every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  return nivora::tools::runShowcase(argc, argv, std::cout, std::cerr);
}

#include <iostream>

#include "platform/foundation/ExitStatus.h"
#include "tools/appgroup/AppGroupCommand.h"

int main(int argc, char** argv) {
  return platform::runGuarded("appgroup", std::cerr, [&] {
    return nivora::tools::runAppGroup(argc, argv, std::cout, std::cerr);
  });
}

#include <iostream>

#include "platform/foundation/Subprocess.h"
#include "tools/push/PushCommand.h"

int main(int argc, char** argv) {
  return nivora::tools::runPush(argc, argv, std::cin, std::cout, std::cerr,
                                platform::runningProgramDirectory());
}

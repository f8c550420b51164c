/*
 * Hands the arguments and standard streams to runAppGroup and returns its status.
 */
#include <iostream>

#include "tools/appgroup/AppGroupCommand.h"

int main(int argc, char** argv) {
  return nivora::tools::runAppGroup(argc, argv, std::cout, std::cerr);
}

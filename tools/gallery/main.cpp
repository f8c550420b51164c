/*
 * Passes the arguments, the standard streams and whether stderr is a terminal to runGallery.
 */
#include <unistd.h>

#include <iostream>

#include "tools/gallery/GalleryCommand.h"

int main(int argc, char** argv) {
  return nivora::tools::runGallery(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}

// kfr_icongen FILE: writes the program's icon as a PNG, for the desktop entry.
#include <iostream>
#include <string>

#include "host/icon/Icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kfr_icongen FILE.png\n";
    return 2;
  }
  std::string error;
  if (!record::WritePng(icon::KaleidromeIcon(), argv[1], error)) {
    std::cerr << "kfr_icongen: " << error << "\n";
    return 1;
  }
  return 0;
}

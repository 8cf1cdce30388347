#include <iostream>

#include "program/command_line.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return quillo::run_command_line(argc, argv);
}

#include <iostream>

#include "program/program.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  return quillo::run_program(std::cin, std::cout, std::cerr);
}

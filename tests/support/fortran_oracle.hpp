// gfortran as the reference for list-directed and formatted I/O: compiles a
// small Fortran program and runs it.
#pragma once

#include <string>

namespace quillo::testing {

bool gfortran_available();

// Compiles `source` (free-form Fortran 90) and runs it with `input` as
// standard input; returns its standard output. Each distinct source is
// compiled once per test process.
std::string run_fortran(const std::string& source, const std::string& input = "");

}  // namespace quillo::testing

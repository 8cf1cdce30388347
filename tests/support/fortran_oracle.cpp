#include "tests/support/fortran_oracle.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "tests/support/transcript.hpp"

namespace fs = std::filesystem;

namespace quillo::testing {

bool gfortran_available() {
  const std::string compiler = QUILLO_GFORTRAN;
  return !compiler.empty() && fs::exists(compiler);
}

namespace {

// The compiled programs live in one scratch directory, removed when the test program ends.
struct ScratchDir {
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "quillo-fortran-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

fs::path work_dir() {
  static const ScratchDir dir;
  return dir.path;
}

std::string quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::string run_fortran(const std::string& source, const std::string& input) {
  static std::map<std::string, fs::path> compiled;
  auto found = compiled.find(source);
  if (found == compiled.end()) {
    const std::string stem = "prog" + std::to_string(compiled.size());
    const fs::path src = work_dir() / (stem + ".f90");
    const fs::path exe = work_dir() / stem;
    std::ofstream(src) << source;
    const std::string command = std::string(QUILLO_GFORTRAN) + " -O0 -o " + quote(exe.string()) + " " +
                                quote(src.string()) + " 2>" + quote((work_dir() / (stem + ".log")).string());
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("gfortran failed on:\n" + source + "\n" +
                               read_file((work_dir() / (stem + ".log")).string()));
    }
    found = compiled.emplace(source, exe).first;
  }
  const fs::path in = work_dir() / "stdin.txt";
  const fs::path out = work_dir() / "stdout.txt";
  std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
  const std::string command = quote(found->second.string()) + " <" + quote(in.string()) + " >" +
                              quote(out.string()) + " 2>/dev/null";
  (void)std::system(command.c_str());  // a failing read in the program is part of what is compared
  return read_file(out.string());
}

}  // namespace quillo::testing

// A fresh directory for a test under the system's temporary one, removed
// with everything in it when the test is done.
#pragma once

#include <filesystem>

namespace quillo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillo::testing

// A file written in large blocks, whose every failure (cannot create, disk
// full, I/O error) throws ExportError naming the file and the reason.
#pragma once

#include <string>
#include <string_view>

namespace quillo::tables {

class FileWriter {
 public:
  // Creates the file, replacing a regular file of that name.
  explicit FileWriter(std::string path);
  // Writes what is buffered and closes, ignoring failures: the path of an
  // error already reported, or of an ending run.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Text to be written: append to buffer(), then call wrote().
  std::string& buffer() { return buffer_; }
  void wrote() {
    if (buffer_.size() >= kBlock) flush();
  }
  void write(std::string_view text) {
    buffer_ += text;
    wrote();
  }

  // Hands everything buffered to the operating system.
  void flush();
  // Flushes and closes; a failure of either throws.
  void close();

 private:
  static constexpr std::size_t kBlock = 1 << 16;

  [[noreturn]] void fail(int error) const;

  std::string path_;
  std::string buffer_;
  int fd_ = -1;
};

}  // namespace quillo::tables

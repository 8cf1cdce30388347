#include "tables/file_writer.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/sink.hpp"

namespace quillo::tables {
namespace {

// Writes all of `text`, or returns the error number of the write that failed.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

FileWriter::FileWriter(std::string path) : path_(std::move(path)) {
  // A file of an earlier run is replaced, not truncated: truncating a file
  // that holds data makes the file system write it out when it is closed,
  // which costs a run into the same directory more than the export itself.
  // Anything else of that name (a link, a device) is written through.
  struct stat existing {};
  if (::lstat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_size > 0) {
    ::unlink(path_.c_str());
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int error = errno;
    throw ExportError("tables: cannot create '" + path_ + "': " + std::strerror(error));
  }
  buffer_.reserve(kBlock + 4096);
}

FileWriter::~FileWriter() {
  if (fd_ < 0) return;
  write_all(fd_, buffer_);
  ::close(fd_);
}

void FileWriter::fail(int error) const {
  throw ExportError("tables: cannot write '" + path_ + "': " + std::strerror(error));
}

void FileWriter::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  const int error = write_all(fd_, buffer_);
  // What could not be written is dropped: the error ends the export, and
  // the destructor must not try it again.
  buffer_.clear();
  if (error != 0) fail(error);
}

void FileWriter::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
}

}  // namespace quillo::tables

// A picture file opened for reading, with its size known up front. Every read either delivers
// all the bytes asked for or throws Exception.
#pragma once

#include "Objects.h"
#include "Types.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

class PictureFile {
public:
  // No valid picture file comes near this size; a larger one is refused before it is read.
  static constexpr std::size_t MaxSize = std::size_t{1} << 31;

  explicit PictureFile(const std::string& fileName)
      : name_(fileName), in_(OpenRegularFile(fileName)) {
    in_.seekg(0, std::ios::end);
    const std::streamoff size = in_.tellg();
    if (!in_ || size < 0 || static_cast<std::uint64_t>(size) > MaxSize)
      throw Exception("Cannot read " + name_);
    size_ = static_cast<std::size_t>(size);
    Seek(0);
  }

  std::size_t Size() const { return size_; }

  void Seek(std::size_t offset) {
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_) throw Exception("Cannot read " + name_);
  }

  void Read(BYTE* into, std::size_t count) {
    in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (!in_ || in_.gcount() != static_cast<std::streamsize>(count))
      throw Exception("Cannot read " + name_);
  }

private:
  // Only a regular file is opened: a FIFO or a device of that name would block or never end.
  static std::ifstream OpenRegularFile(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
      throw Exception("Not a readable file: " + fileName);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw Exception("Cannot open " + fileName);
    return in;
  }

  std::string name_;
  std::ifstream in_;
  std::size_t size_ = 0;
};

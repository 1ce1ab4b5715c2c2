// A picture file opened for reading, with its size known up front. Every read either delivers
// all the bytes asked for or throws Exception. The messages say why, without the file's name.
#pragma once

#include "platform/Objects.h"
#include "platform/Types.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace widokan {

class PictureFile {
public:
  // No valid picture file comes near this size; a larger one is refused before it is read.
  static constexpr std::size_t MaxSize = std::size_t{1} << 31;

  explicit PictureFile(const std::string& fileName) : in_(OpenRegularFile(fileName)) {
    in_.seekg(0, std::ios::end);
    const std::streamoff size = in_.tellg();
    if (!in_ || size < 0) throw Exception(ReadFailed);
    if (static_cast<std::uint64_t>(size) > MaxSize)
      throw Exception("the file is larger than 2 GiB, too large for a picture");
    size_ = static_cast<std::size_t>(size);
    Seek(0);
  }

  std::size_t Size() const { return size_; }

  void Seek(std::size_t offset) {
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_) throw Exception(ReadFailed);
  }

  void Read(BYTE* into, std::size_t count) {
    in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (!in_ || in_.gcount() != static_cast<std::streamsize>(count)) throw Exception(ReadFailed);
  }

private:
  static constexpr const char* ReadFailed = "reading the file failed";

  // A system's error text, starting in lower case to follow the file name.
  static std::string Reason(const std::error_code& error) {
    std::string text = error.message();
    if (!text.empty())
      text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
  }

  // Only a regular file is opened: a FIFO or a device of that name would block or never end.
  static std::ifstream OpenRegularFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_type type = fs::status(fileName, error).type();
    if (type == fs::file_type::not_found) throw Exception("no such file");
    if (error) throw Exception(Reason(error));
    if (type == fs::file_type::directory) throw Exception("is a directory, not a file");
    if (type != fs::file_type::regular) throw Exception("not a regular file");
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
      throw Exception(errno != 0 ? Reason(std::error_code(errno, std::generic_category()))
                                 : std::string("cannot open the file"));
    return in;
  }

  std::ifstream in_;
  std::size_t size_ = 0;
};

} // namespace widokan

// Builds bitmap files for tests, field by field, so that a test can write any variant, valid or
// broken.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct BmpFile {
  std::uint32_t headerSize = 40; // 12 writes the OS/2 1.x header, 16 and 64 the OS/2 2.x one
  std::int32_t width = 1, height = 1;
  std::uint16_t planes = 1, bitCount = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks{};   // after a 40-byte header, inside a larger one
  std::vector<std::uint32_t> palette{}; // 0xRRGGBB each
  std::uint32_t colorsUsed = 0;
  Bytes pixels{};                         // as stored, row padding included
  std::optional<std::uint32_t> offBits{}; // default: right after the palette

  Bytes Write() const {
    Bytes info;
    if (headerSize == 12) {
      Put32(info, 12);
      Put16(info, static_cast<std::uint16_t>(width));
      Put16(info, static_cast<std::uint16_t>(height));
      Put16(info, planes);
      Put16(info, bitCount);
    } else {
      Put32(info, headerSize);
      Put32(info, static_cast<std::uint32_t>(width));
      Put32(info, static_cast<std::uint32_t>(height));
      Put16(info, planes);
      Put16(info, bitCount);
      if (headerSize >= 40) {
        Put32(info, compression);
        Put32(info, static_cast<std::uint32_t>(pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, colorsUsed);
        Put32(info, 0);
        if (headerSize > 40)
          for (std::uint32_t m : masks)
            Put32(info, m);
      }
      info.resize(headerSize, 0);
    }
    if (headerSize == 40)
      for (std::uint32_t m : masks)
        Put32(info, m);
    for (std::uint32_t c : palette) {
      info.push_back(static_cast<std::uint8_t>(c));
      info.push_back(static_cast<std::uint8_t>(c >> 8));
      info.push_back(static_cast<std::uint8_t>(c >> 16));
      if (headerSize != 12) info.push_back(0);
    }
    const auto offset = static_cast<std::uint32_t>(14 + info.size());
    Bytes file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(offset + pixels.size()));
    Put32(file, 0);
    Put32(file, offBits.value_or(offset));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
  }

  static void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
  }
};

// Stored rows, each padded to a multiple of four bytes.
inline Bytes Rows(std::initializer_list<Bytes> rows) {
  Bytes out;
  for (const Bytes& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

// The blue, green, red bytes of 24-bit pixels given as 0xRRGGBB.
inline Bytes Bgr(std::initializer_list<std::uint32_t> colours) {
  Bytes out;
  for (std::uint32_t c : colours)
    out.insert(out.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c >> 16)});
  return out;
}

// Little-endian 16 or 32-bit pixel words.
inline Bytes Words16(std::initializer_list<std::uint16_t> words) {
  Bytes out;
  for (std::uint16_t w : words)
    BmpFile::Put16(out, w);
  return out;
}
inline Bytes Words32(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (std::uint32_t w : words)
    BmpFile::Put32(out, w);
  return out;
}

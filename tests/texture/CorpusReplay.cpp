// Feeds every file of the given directories through both picture decoders, as the fuzz targets
// do, so that the committed corpus is checked in every build. Fails when a directory is empty.
#include "FuzzDecode.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  int status = argc > 1 ? 0 : 1;
  for (int i = 1; i < argc; ++i) {
    int files = 0, bitmaps = 0, jpegs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      bitmaps += DecodeForFuzzing<TBitmap>(bytes.data(), bytes.size());
      jpegs += DecodeForFuzzing<TJPEGImage>(bytes.data(), bytes.size());
      ++files;
    }
    std::cout << argv[i] << ": " << files << " files, " << bitmaps << " decoded as bitmaps, "
              << jpegs << " as JPEG\n";
    if (files == 0) status = 1;
  }
  return status;
}

// The peer library in the text benchmark, behind an interface free of its headers.
#pragma once

#include <string>
#include <vector>

struct PeerFace {
  std::string file;
  int pixelsPerEm; // bitmap size
  bool extruded;   // an extruded outline font instead of a bitmap one
};
struct PeerLine {
  std::size_t face;
  std::string text; // 8-bit codes, shown through Windows-1252 like the block lists
  float x, y, z;    // raster position (bitmap) or translation (extruded)
};
struct PeerFigures {
  double buildSeconds = 0, drawSeconds = 0;
  bool ok = false;
};

// Builds every face with all 256 glyphs forced (display lists on), then draws the lines once.
// `unicodeOfCode` maps each 8-bit code to the character it shows.
PeerFigures RunPeer(const std::vector<PeerFace>& faces, const std::vector<PeerLine>& lines,
                    const std::vector<wchar_t>& unicodeOfCode);

// The peer library in the text benchmark, behind an interface free of its headers.
#pragma once

#include <memory>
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

// FTGL fonts of the given faces, every one of the 256 codes made (display lists on) when built.
class PeerFonts {
public:
  // `unicodeOfCode` maps each 8-bit code to the character it shows.
  explicit PeerFonts(std::vector<wchar_t> unicodeOfCode);
  ~PeerFonts();
  PeerFonts(const PeerFonts&) = delete;
  PeerFonts& operator=(const PeerFonts&) = delete;

  // Builds every face anew; false when a font file cannot be opened.
  bool Build(const std::vector<PeerFace>& faces);
  // Draws the lines with the fonts of the last build.
  void Draw(const std::vector<PeerLine>& lines) const;

private:
  struct Fonts;
  std::vector<wchar_t> unicodeOfCode_;
  std::unique_ptr<Fonts> fonts_;
  std::vector<bool> extruded_;
};

// Font objects: the request, fontconfig's nearest match, the FreeType face at the requested size,
// selection into a device context, and the ANSI code page.
#include "platform/Forms.h"
#include "platform/core/DeviceContext.h"
#include "platform/core/ProcessSetup.h"
#include "platform/text/FontConfiguration.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontRequests.h"

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

using namespace widokan;

namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct MatchedFace {
  std::string file, family, style;
  int index = 0;
};

// The Central European variants of the classic faces are the same faces with another code page;
// the name without the suffix finds them, as font substitution does on their home system.
std::string FamilyToMatch(const char* faceName) {
  std::string name(faceName, strnlen(faceName, LF_FACESIZE));
  constexpr std::string_view suffix = " CE";
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return name;
}

std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

std::optional<MatchedFace> MatchFace(const LOGFONTA& request) {
  if (!FcInit()) return std::nullopt;
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  const std::string family = FamilyToMatch(request.lfFaceName);
  if (!family.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (request.lfWeight > 0)
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        FcWeightFromOpenType(std::clamp<int>(request.lfWeight, 1, 1000)));
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  MatchedFace face;
  face.file = PatternString(match.get(), FC_FILE);
  face.family = PatternString(match.get(), FC_FAMILY);
  face.style = PatternString(match.get(), FC_STYLE);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &face.index);
  if (face.file.empty()) return std::nullopt;
  return face;
}

// Ascent plus descent with internal leading: what a positive request height is matched against.
int CellUnits(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    return os2->usWinAscent + os2->usWinDescent;
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea && hhea->Ascender - hhea->Descender > 0) return hhea->Ascender - hhea->Descender;
  if (face->ascender - face->descender > 0) return face->ascender - face->descender;
  return std::max<int>(face->units_per_EM, 1);
}

int PixelsPerEm(const LOGFONTA& request, int unitsPerEm, int cellUnits) {
  constexpr int defaultPixels = 16;
  if (request.lfHeight < 0) return std::clamp<LONG>(-request.lfHeight, 1, 4096);
  if (request.lfHeight == 0) return defaultPixels;
  const double pixels = std::round(double(request.lfHeight) * unitsPerEm / cellUnits);
  return static_cast<int>(std::clamp(pixels, 1.0, 4096.0));
}

std::string RequestText(const LOGFONTA& request) {
  std::string text = "\"";
  text.append(request.lfFaceName).append("\" (");
  const bool bold = request.lfWeight >= FW_BOLD;
  if (bold) text.append("bold");
  if (request.lfItalic) text.append(bold ? ", italic" : "italic");
  if (!bold && !request.lfItalic) text.append("regular");
  return text.append(")");
}

// Why FreeType could not open a face: the system's reason when the file could not be opened.
std::string FreeTypeReason(FT_Error error, int systemError) {
  // FreeType tries each of its font drivers, and a file it could not map for want of memory
  // comes out as one that none of them knows.
  if ((error == FT_Err_Cannot_Open_Resource && systemError != 0) || systemError == ENOMEM)
    return SystemErrorText(systemError);
  switch (error) {
  case FT_Err_Cannot_Open_Resource: return "it cannot be opened";
  case FT_Err_Unknown_File_Format: return "not a font file";
  case FT_Err_Out_Of_Memory: return "out of memory";
  default: break;
  }
  if (const char* text = FT_Error_String(error)) return text;
  return "FreeType error " + std::to_string(error);
}

// Font matching reports no cause. When the process can open no file at all, fontconfig could
// read neither its configuration nor its caches, and that is the reason.
std::string WhyNothingMatched() {
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) {
    close(probe);
    return {};
  }
  return ": " + SystemErrorText(errno);
}

// Codes 0x80..0x9F of Windows-1252; 0 where the code page defines no character.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::jthread widokan::StartLoadingFontConfiguration() {
  try {
    return std::jthread([] { FcInit(); });
  } catch (const std::system_error&) {
    return {}; // the first font request loads it
  }
}

char32_t widokan::AnsiToUnicode(BYTE code) {
  if (code >= 0x80 && code < 0xA0) return kAnsiHigh[code - 0x80];
  return code;
}

FT_UInt widokan::GlyphIndexOf(const FontObject& font, DWORD code) {
  if (!font.face) return 0;
  const char32_t character = code <= 0xFF ? AnsiToUnicode(static_cast<BYTE>(code)) : code;
  return character == 0 ? 0 : FT_Get_Char_Index(font.face.get(), character);
}

std::string widokan::OpenFontFile(FontObject& font, const std::string& file, int index) {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library)) return FreeTypeReason(error, 0);
  font.library.reset(library);
  FT_Face face = nullptr;
  errno = 0;
  if (const FT_Error error = FT_New_Face(library, file.c_str(), index, &face))
    return FreeTypeReason(error, errno);
  font.face.reset(face);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  font.file = file;
  font.faceIndex = index;
  font.cellUnits = CellUnits(face);
  if (FT_IS_SCALABLE(face)) {
    font.pixelsPerEm = PixelsPerEm(font.request, face->units_per_EM, font.cellUnits);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixelsPerEm));
  } else if (face->num_fixed_sizes > 0) {
    FT_Select_Size(face, 0);
    font.pixelsPerEm = face->available_sizes[0].height;
  }
  return {};
}

HFONT CreateFontIndirectA(const LOGFONTA* request) {
  auto font = std::make_unique<FontObject>();
  if (request) font->request = *request;
  font->request.lfFaceName[LF_FACESIZE - 1] = '\0';
  RecordFontRequest(font->request);
  // A font that no face backs still works, with empty glyphs; say why its text will not show.
  const auto match = MatchFace(font->request);
  std::string failure;
  if (!match) {
    ReportDiagnostic("no font file matches " + RequestText(font->request) + WhyNothingMatched());
  } else if (!(failure = OpenFontFile(*font, match->file, match->index)).empty()) {
    ReportDiagnostic(match->file + ", the font file for " + RequestText(font->request) +
                     ", cannot be read: " + failure);
  } else {
    font->family = match->family;
    font->style = match->style;
  }
  return font.release(); // owned by the caller until DeleteObject
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  LOGFONTA request;
  request.lfHeight = height;
  request.lfWidth = width;
  request.lfEscapement = escapement;
  request.lfOrientation = orientation;
  request.lfWeight = weight;
  request.lfItalic = italic ? 1 : 0;
  request.lfUnderline = underline ? 1 : 0;
  request.lfStrikeOut = strikeOut ? 1 : 0;
  request.lfCharSet = static_cast<BYTE>(charSet);
  request.lfOutPrecision = static_cast<BYTE>(outPrecision);
  request.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  request.lfQuality = static_cast<BYTE>(quality);
  request.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(request.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&request);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ font) {
  if (!dc) return nullptr;
  return std::exchange(dc->selectedFont, font);
}

BOOL DeleteObject(HGDIOBJ font) {
  if (!font) return FALSE;
  delete font; // the object CreateFontIndirectA handed out
  return TRUE;
}

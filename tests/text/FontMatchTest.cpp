// Font requests: which installed face answers them, at what size, and which glyph each 8-bit
// code shows.
#include "TextTestSupport.h"

#include "platform/core/Testing.h"
#include "platform/text/GlyphMesh.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

// ASSERT_TRUE on the loaded flag returns from the whole test, so one face that fails to load also
// leaves the cases after it unchecked. A wrong family or style only marks its own case as failed.
TEST(FontMatch, DemoFacesResolveToMetricCompatibleFaces) {
  struct Case {
    FontRequest font;
    const char* family;
    const char* style;
  };
  const Case cases[] = {
      {{"Arial CE", true, false}, "Liberation Sans", "Bold"},
      {{"Courier New CE", false, false}, "Liberation Mono", "Regular"},
      {{"Times New Roman CE", false, true}, "Liberation Serif", "Italic"},
      {{"Times New Roman CE", true, true}, "Liberation Serif", "Bold Italic"},
      {{"Arial", false, false}, "Liberation Sans", "Regular"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font.face) + (c.font.bold ? " bold" : "") +
                 (c.font.italic ? " italic" : ""));
    const FontPtr font = RequestFont(c.font);
    const TFontDescription d = DescribeFont(font.get());
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.family, c.family);
    EXPECT_EQ(d.style, c.style);
    // Height 30 is the character cell, not the em.
    EXPECT_NEAR(double(d.pixelsPerEm) * d.cellUnits / d.unitsPerEm, 30.0, 0.6);
    // The cell is taller than the em in these faces, so fitting it to 30 pixels leaves fewer for
    // the em: a cell of 1.15 em would give about 26. An em of 30 would mean the height was applied
    // to the wrong measure.
    EXPECT_LT(d.pixelsPerEm, 30);
  }
}

TEST(FontMatch, UnknownOrEmptyFaceNameFallsBackToSomeFaceSilently) {
  for (const char* name : {"Qzxv No Such Face", ""}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    const FontPtr font = RequestFont({name, false, false});
    // Reading the captured text also ends the capture. That has to happen before the next round,
    // as googletest allows one capture of a stream at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(DescribeFont(font.get()).loaded);
    const GlyphOutline a = LoadGlyphOutline(font.get(), 'A');
    EXPECT_TRUE(a.loaded);
    EXPECT_FALSE(a.contours.empty());
    EXPECT_GT(a.advanceX, 0);
  }
}

// Fontconfig with a configuration of its own for as long as it lives: one font folder, empty.
class NoFontFiles {
public:
  // Members initialise in declaration order, so previous_ holds a reference to the current
  // configuration before the body replaces it. The process id in the folder's name keeps test
  // processes running side by side apart.
  NoFontFiles()
      : dir_(std::filesystem::temp_directory_path() /
             ("widokan-no-fonts-" + std::to_string(::getpid()))),
        previous_(FcConfigReference(nullptr)), config_(FcConfigCreate()) {
    std::filesystem::create_directories(dir_);
    // The cache goes into the same folder, so the user's own font cache stays untouched and the
    // destructor removes everything at once.
    const std::string xml = "<fontconfig><dir>" + dir_.string() + "</dir><cachedir>" +
                            dir_.string() + "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue);
    FcConfigBuildFonts(config_);
    FcConfigSetCurrent(config_);
  }
  ~NoFontFiles() {
    // The old configuration becomes current again before this object gives up its references to
    // both.
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(previous_);
    FcConfigDestroy(config_);
    std::filesystem::remove_all(dir_);
  }
  // A copy would release both references and remove the folder a second time.
  NoFontFiles(const NoFontFiles&) = delete;
  NoFontFiles& operator=(const NoFontFiles&) = delete;

private:
  std::filesystem::path dir_;
  FcConfig* previous_;
  FcConfig* config_;
};

TEST(FontMatch, RequestsThatNoFaceFileMatchesSaySoOnStandardError) {
  const NoFontFiles none;
  ::testing::internal::CaptureStderr();
  const FontRequest requests[] = {{"Arial CE", true, false},
                                  {"Times New Roman CE", false, true},
                                  {"Courier New CE", false, false},
                                  {"", true, true}};
  for (const FontRequest& request : requests)
    EXPECT_FALSE(DescribeFont(RequestFont(request).get()).loaded) << request.face;
  const std::string program = program_invocation_short_name;
  // The whole output is compared, so a missing, repeated or additional line fails as well as a
  // wrong one.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            program + ": no font file matches \"Arial CE\" (bold)\n" + program +
                ": no font file matches \"Times New Roman CE\" (italic)\n" + program +
                ": no font file matches \"Courier New CE\" (regular)\n" + program +
                ": no font file matches \"\" (bold, italic)\n");
}

// What a font request writes on standard error in a child process that can open no more files.
std::string RequestWithoutDescriptors(const FontRequest& request) {
  // The name is built before the fork, so parent and child agree on it although their process ids
  // differ.
  const std::string log = std::filesystem::temp_directory_path() /
                          ("widokan-font-reasons-" + std::to_string(::getpid()));
  // The redirected standard error and the lowered limit stay in the child; the test process keeps
  // its own.
  const pid_t child = ::fork();
  if (child == 0) {
    // The log must be opened before the limit drops, since afterwards this call would fail too.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDERR_FILENO);
    ::close(out);
    rlimit none{};
    ::getrlimit(RLIMIT_NOFILE, &none);
    none.rlim_cur = 3; // descriptors 0 to 2 stay, no other can be opened
    ::setrlimit(RLIMIT_NOFILE, &none);
    static_cast<void>(RequestFont(request));
    // _exit flushes no stdio buffers, hence the explicit flush. It also skips the exit handlers
    // and static destructors inherited from the test process.
    std::fflush(nullptr);
    ::_exit(0);
  }
  int status = -1;
  // Polls for up to 1000 times 10 ms, about ten seconds, so that a hanging child cannot hang the
  // test.
  for (int waited = 0; waited < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    ::usleep(10000);
  // Zero means the child still runs and must be killed. If the loop has already reaped it, this
  // call returns -1 and leaves the status as it was.
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return text;
}

TEST(FontMatch, AFontFileThatCannotBeOpenedGivesTheSystemsReason) {
  const FontPtr loaded = RequestFont({"Arial CE", true, false}); // fontconfig has its fonts
  ASSERT_TRUE(DescribeFont(loaded.get()).loaded);
  // The path comes from the face loaded here, so the expected message holds wherever the fonts are
  // installed.
  const std::string file = DescribeFont(loaded.get()).file;
  EXPECT_EQ(RequestWithoutDescriptors({"Arial CE", true, false}),
            std::string(program_invocation_short_name) + ": " + file +
                ", the font file for \"Arial CE\" (bold), cannot be read: too many open files\n");
}

TEST(FontMatch, HighCodesMapThroughTheAnsiCodePage) {
  const FontPtr font = RequestFont({"Arial CE", true, false});
  // Codes above 255 are taken as Unicode, which gives an independent route to each glyph.
  const auto glyphOf = [&](DWORD code) { return LoadGlyphOutline(font.get(), code).glyphIndex; };
  // These are Windows-1252 values, despite the CE in the face name: 0x8C is U+0152, where the
  // Central European page 1250 has U+015A.
  const std::pair<BYTE, DWORD> defined[] = {{0x80, 0x20AC}, {0x8A, 0x0160}, {0x8C, 0x0152},
                                            {0x99, 0x2122}, {0x9C, 0x0153}, {0x9F, 0x0178}};
  for (const auto& [code, unicode] : defined) {
    SCOPED_TRACE(int(code));
    // Without this check, two codes that both lack a glyph would compare equal below as index 0.
    EXPECT_NE(glyphOf(code), 0u);
    EXPECT_EQ(glyphOf(code), glyphOf(unicode));
  }
  EXPECT_NE(glyphOf(0xE9), 0u); // é: the upper half is Latin-1
  EXPECT_NE(glyphOf(0xE9), glyphOf('e'));
  // Windows-1252 assigns no character to these five codes. The load still succeeds, with glyph
  // index 0.
  for (BYTE undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(int(undefined));
    const GlyphOutline missing = LoadGlyphOutline(font.get(), undefined);
    EXPECT_TRUE(missing.loaded);
    EXPECT_EQ(missing.glyphIndex, 0u); // the font's missing glyph
  }
}

} // namespace

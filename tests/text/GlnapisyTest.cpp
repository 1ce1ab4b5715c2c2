// Font blocks and PrintText in a live rendering context: list reservation, what bitmap and
// outline lists draw, and how PrintText calls them.
#include "Glnapisy.h"
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "platform/text/FontFace.h"
#include "platform/text/GlyphMesh.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

constexpr int kWidth = 320, kHeight = 120;

class TextInGl : public ::testing::Test {
protected:
  static void SetUpTestSuite() { scene_ = ShowForm<TestScene>(kWidth, kHeight); }
  static void TearDownTestSuite() { scene_.reset(); }
  void SetUp() override {
    ASSERT_NE(scene_, nullptr);
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  void TearDown() override {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  static HWND Window() { return scene_->Handle(); }

  static std::array<GLfloat, 16> Modelview() {
    std::array<GLfloat, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
  }
  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  static inline std::unique_ptr<TestScene> scene_; // one window for the whole suite
};

// 256 lists whose calls can be told apart afterwards: list c translates by c + 1 along x. The
// 256 lists below the block translate along y, so a call below the base shows.
struct ProbeBlock {
  ProbeBlock() : below(glGenLists(512)), base(below + 256) {
    for (GLuint c = 0; c < 256; ++c) {
      glNewList(below + c, GL_COMPILE);
      glTranslatef(0, 1, 0);
      glEndList();
      glNewList(base + c, GL_COMPILE);
      glTranslatef(static_cast<GLfloat>(c + 1), 0, 0);
      glEndList();
    }
  }
  ~ProbeBlock() { glDeleteLists(below, 512); }
  GLuint below, base;
};

TEST_F(TextInGl, EmptyTextMakesNoGlCall) {
  ProbeBlock probe;
  glListBase(1234);
  // With the attribute stack full, a push would fail with an error.
  const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH), max = Integer(GL_MAX_ATTRIB_STACK_DEPTH);
  for (GLint d = depth; d < max; ++d)
    glPushAttrib(GL_CURRENT_BIT);
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  PrintText("", probe.base);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (GLint d = depth; d < max; ++d)
    glPopAttrib();
  EXPECT_EQ(Integer(GL_LIST_BASE), 1234);
  EXPECT_EQ(Modelview()[12], 0.0f);
  glListBase(0);
}

TEST_F(TextInGl, PrintTextCallsOneListPerByteAndRestoresTheListBase) {
  ProbeBlock probe;
  struct Case {
    const char* name;
    std::string text;
    float expected; // sum of code + 1 over the bytes
  };
  const Case cases[] = {
      {"ascii", "AB", 66 + 67},
      {"bytes of 128 and more are unsigned", "\x80\xff", 129 + 256},
      {"an embedded zero is drawn, and so is what follows", std::string("a\0b", 3), 98 + 1 + 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glLoadIdentity();
    glListBase(7);
    const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH);
    PrintText(c.text, probe.base);
    const auto m = Modelview();
    EXPECT_EQ(m[12], c.expected);
    EXPECT_EQ(m[13], 0.0f) << "a list below the base was called";
    EXPECT_EQ(Integer(GL_LIST_BASE), 7);
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), depth);
  }
  glListBase(0);
}

TEST_F(TextInGl, EveryCreationReservesAFreshFullBlock) {
  using Create = GLuint (*)(HWND, const std::string&, bool, bool);
  for (Create create : {Create(CreateBitmapFont), Create(CreateOutlineFont)}) {
    const GLuint a = create(Window(), "Arial CE", true, false);
    const GLuint b = create(Window(), "Arial CE", true, false);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_GE(a > b ? a - b : b - a, 256u) << "the blocks overlap";
    for (GLuint c = 0; c < 256; ++c) {
      EXPECT_TRUE(glIsList(a + c)) << c;
      EXPECT_TRUE(glIsList(b + c)) << c;
    }
    glDeleteLists(a, 256);
    glDeleteLists(b, 256);
  }
}

TEST_F(TextInGl, OutlineListsEndWithTheirAdvanceAndTextsAddUp) {
  const FontRequest request{"Arial CE", true, false};
  const GLuint base = CreateOutlineFont(Window(), request.face, request.bold, request.italic);
  const FontPtr font = RequestFont(request);
  const auto advance = [&](char c) {
    const GlyphOutline g = LoadGlyphOutline(font.get(), static_cast<unsigned char>(c));
    return g.advanceX / g.unitsPerEm;
  };
  glCallList(base + 'A');
  auto m = Modelview();
  EXPECT_NEAR(m[12], advance('A'), 1e-6);
  EXPECT_EQ(m[13], 0.0f);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_EQ(m[5], 1.0f);
  EXPECT_EQ(m[10], 1.0f);

  glLoadIdentity();
  PrintText("Ar", base);
  PrintText("ial", base);
  m = Modelview();
  EXPECT_NEAR(m[12], advance('A') + advance('r') + advance('i') + advance('a') + advance('l'),
              1e-5);
  glDeleteLists(base, 256);
}

TEST_F(TextInGl, FontWithoutAFaceGivesEmptyLists) {
  // No device context, hence no font: every list exists and draws nothing.
  const GLuint bitmaps = glGenLists(256), outlines = glGenLists(256);
  std::array<GLYPHMETRICSFLOAT, 256> metrics{};
  EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 0, 256, bitmaps));
  EXPECT_FALSE(
      wglUseFontOutlinesA(nullptr, 0, 256, outlines, 0, 0.2f, WGL_FONT_POLYGONS, metrics.data()));
  glRasterPos2f(0, 0);
  std::array<GLfloat, 4> before{}, after{};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, before.data());
  PrintText("Ab", bitmaps);
  PrintText("Ab", outlines);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, after.data());
  EXPECT_TRUE(glIsList(bitmaps + 'A') && glIsList(outlines + 'A'));
  EXPECT_EQ(before, after);
  EXPECT_EQ(Modelview()[12], 0.0f);
  glDeleteLists(bitmaps, 256);
  glDeleteLists(outlines, 256);
}

TEST_F(TextInGl, OutlineMeshesAreTheSameOnWorkerThreadsOrNot) {
  for (const FontRequest& request :
       {FontRequest{"Arial CE", true, false}, FontRequest{"Times New Roman CE", false, true}}) {
    SCOPED_TRACE(request.face);
    const FontPtr font = RequestFont(request);
    std::vector<GlyphMesh> serial, parallel;
    std::vector<std::size_t> order;
    MeshGlyphs(*font, 0, 256, 1.0, 0.2, 0,
               [&](std::size_t, const GlyphMesh& m) { serial.push_back(m); });
    MeshGlyphs(*font, 0, 256, 1.0, 0.2, 3, [&](std::size_t i, const GlyphMesh& m) {
      order.push_back(i);
      parallel.push_back(m);
    });
    ASSERT_EQ(serial.size(), 256u);
    ASSERT_EQ(parallel.size(), 256u);
    std::size_t solid = 0;
    for (std::size_t c = 0; c < 256; ++c) {
      EXPECT_EQ(order[c], c) << "handed over out of order";
      EXPECT_TRUE(serial[c] == parallel[c]) << "code " << c;
      solid += serial[c].walls.empty() ? 0 : 1;
    }
    EXPECT_GT(solid, 150u);
  }
}

// A meshing thread that cannot make its face and tessellator (memory ran out) ends no process:
// in a child process, every glyph is handed over, empty and in order, and the call returns.
TEST(OutlineMeshing, WorkersThatRunOutOfMemoryEndNoProcess) {
  const FontPtr font = RequestFont({"Arial CE", true, false});
  const pid_t child = ::fork();
  if (child == 0) {
    GlyphWorkshopsFail() = true;
    std::size_t handed = 0, empty = 0;
    try {
      MeshGlyphs(*font, 0, 256, 1.0, 0.2, 3, [&](std::size_t i, const GlyphMesh& mesh) {
        if (i != handed++) ::_exit(2);
        empty += mesh.walls.empty() && mesh.front.empty() ? 1 : 0;
      });
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(handed == 256 && empty == 256 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: out of order, 3: an exception reached the caller, 4: "
                                       "glyphs missing or meshed";
}

// Pixels that a list draws in white on black, the em square filling the window's height.
int LitPixels(const TForm& form, GLuint list) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_DEPTH_TEST, GL_BLEND})
    glDisable(cap);
  glViewport(0, 0, form.ClientWidth(), form.ClientHeight());
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-0.2, 2.5, -0.3, 1.1, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  glCallList(list);
  glFinish();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  const std::vector<unsigned char> frame = ReadFrame(form);
  int lit = 0;
  for (std::size_t i = 0; i < frame.size(); i += 4)
    lit += frame[i] != 0 ? 1 : 0;
  return lit;
}

// An extruded glyph lit by one light along the view axis, with no ambient light and one-sided
// lighting: whatever side of it faces the viewer must face the light too, so its face seen from
// the front, its back seen from behind and its walls seen from either side are lit full on. A
// surface whose normals point elsewhere comes out dark against the blue background.
TEST_F(TextInGl, OutlineGlyphIsLitFromWhicheverSideItIsSeen) {
  const FontPtr font = RequestFont({"Arial CE", true, false});
  const GLuint base = glGenLists(256);
  ASSERT_TRUE(
      UseFontOutlines(font.get(), 'H', 1, base + 'H', 0, 0.5f, WGL_FONT_POLYGONS, nullptr, 0));
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum cap : {GL_TEXTURE_2D, GL_FOG, GL_BLEND, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4,
                     GL_LIGHT5, GL_LIGHT6, GL_LIGHT7})
    glDisable(cap);
  const GLfloat along[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_POSITION, along);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_DEPTH_TEST})
    glEnable(cap);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-1.6, 1.6, -0.6, 0.6, -5, 5); // 100 pixels an em
  glMatrixMode(GL_MODELVIEW);
  for (const float angle : {0.0f, 180.0f, 90.0f, -90.0f}) {
    SCOPED_TRACE("turned " + std::to_string(static_cast<int>(angle)) +
                 " degrees about the vertical");
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(angle, 0, 1, 0);
    glTranslatef(-0.36f, -0.36f, 0.25f); // the glyph's middle at the origin
    glColor3f(1, 1, 1);
    glCallList(base + 'H');
    glFinish();
    const std::vector<unsigned char> frame = ReadFrame(*scene_);
    int drawn = 0, lit = 0;
    for (std::size_t i = 0; i < frame.size(); i += 4) {
      if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 255) continue;
      ++drawn;
      lit += frame[i] > 200 && frame[i + 1] > 200 && frame[i + 2] > 200 ? 1 : 0;
    }
    EXPECT_GT(drawn, 1500);
    EXPECT_GE(lit, drawn * 9 / 10) << lit << " of " << drawn << " pixels lit";
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  glDeleteLists(base, 256);
}

// A copy of a TrueType file in which the glyph of one character is damaged so that FreeType
// rejects it: its contour count is set beyond what any glyph may hold. The advance tables stay.
class DamagedGlyphFile {
public:
  DamagedGlyphFile(const std::string& source, FT_UInt glyph)
      : path_(std::filesystem::temp_directory_path() /
              ("widokan-damaged-" + std::to_string(::getpid()) + ".ttf")) {
    std::ifstream in(source, std::ios::binary);
    std::vector<unsigned char> font{std::istreambuf_iterator<char>(in), {}};
    const auto u16 = [&](std::size_t at) { return unsigned(font.at(at) << 8 | font.at(at + 1)); };
    const auto u32 = [&](std::size_t at) { return std::size_t(u16(at)) << 16 | u16(at + 2); };
    std::size_t head = 0, loca = 0, glyf = 0;
    for (unsigned t = 0, tables = u16(4); t < tables; ++t) {
      const std::size_t record = 12 + 16 * t;
      const std::string tag(font.begin() + record, font.begin() + record + 4);
      if (tag == "head") head = u32(record + 8);
      if (tag == "loca") loca = u32(record + 8);
      if (tag == "glyf") glyf = u32(record + 8);
    }
    EXPECT_TRUE(head && loca && glyf);
    const bool longOffsets = u16(head + 50) == 1;
    const std::size_t offset = longOffsets ? u32(loca + 4 * glyph) : 2 * u16(loca + 2 * glyph);
    font.at(glyf + offset) = 0x7F; // numberOfContours = 32767
    font.at(glyf + offset + 1) = 0xFF;
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()),
               static_cast<std::streamsize>(font.size()));
  }
  ~DamagedGlyphFile() { std::filesystem::remove(path_); }
  DamagedGlyphFile(const DamagedGlyphFile&) = delete;
  DamagedGlyphFile& operator=(const DamagedGlyphFile&) = delete;
  std::string Path() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

TEST_F(TextInGl, GlyphTheFaceRejectsAdvancesAndDrawsNothing) {
  const FontPtr sound = RequestFont({"Arial CE", true, false});
  const FT_UInt glyphA = GlyphIndexOf(*sound, 'A');
  const GlyphOutline soundA = LoadGlyphOutline(sound.get(), 'A');
  ASSERT_FALSE(soundA.rejected);
  ASSERT_GT(soundA.advanceX, 0);

  const DamagedGlyphFile damaged(sound->file, glyphA);
  FontObject font;
  font.request.lfHeight = 30;
  ASSERT_EQ(OpenFontFile(font, damaged.Path(), 0), "");
  const GlyphOutline rejected = LoadGlyphOutline(&font, 'A');
  EXPECT_TRUE(rejected.loaded);
  EXPECT_TRUE(rejected.rejected);
  EXPECT_TRUE(rejected.contours.empty());
  EXPECT_EQ(rejected.advanceX, soundA.advanceX);

  const GLuint base = glGenLists(256);
  ASSERT_TRUE(UseFontOutlines(&font, 0, 256, base, 0, 0.2f, WGL_FONT_POLYGONS, nullptr, 2));
  EXPECT_EQ(LitPixels(*scene_, base + 'A'), 0) << "the rejected glyph drew something";
  EXPECT_GT(LitPixels(*scene_, base + 'B'), 100);
  glLoadIdentity();
  glCallList(base + 'A');
  EXPECT_NEAR(Modelview()[12], soundA.advanceX / soundA.unitsPerEm, 1e-6);
  glLoadIdentity();
  PrintText("AB", base); // B follows A's advance, not on top of it
  EXPECT_NEAR(Modelview()[12],
              (soundA.advanceX + LoadGlyphOutline(&font, 'B').advanceX) / soundA.unitsPerEm, 1e-5);
  glDeleteLists(base, 256);
}

// Bitmap text drawn in a window-pixel projection and read back.
class BitmapText : public TextInGl {
protected:
  static constexpr int kX = 20, kY = 40; // the pen on the baseline, window pixels from bottom-left

  void SetUp() override {
    TextInGl::SetUp();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST,
                       GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DITHER})
      glDisable(cap);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    block_ = CreateBitmapFont(Window(), "Arial CE", true, false);
  }
  void TearDown() override {
    glDeleteLists(block_, 256);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    TextInGl::TearDown();
  }

  // Clears to blue, draws with `draw` in the given colour from the pen, returns lit-pixel mask.
  std::vector<bool> Draw(const std::function<void()>& draw, std::array<GLubyte, 3> colour) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(colour[0], colour[1], colour[2]);
    glRasterPos2i(kX, kY);
    draw();
    glFinish();
    const std::vector<unsigned char> frame = ReadFrame(*scene_);
    std::vector<bool> lit(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < lit.size(); ++i) {
      const unsigned char* p = &frame[4 * i];
      lit[i] = p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
      EXPECT_TRUE(lit[i] || (p[0] == 0 && p[1] == 0 && p[2] == 255))
          << "pixel " << i % kWidth << "," << i / kWidth << " is neither text nor untouched";
    }
    return lit;
  }
  static float RasterX() {
    std::array<GLfloat, 4> raster{};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster.data());
    return raster[0];
  }
  // Lowest lit row, and lit-pixel count.
  static std::pair<int, int> Extent(const std::vector<bool>& lit) {
    int lowest = kHeight, count = 0;
    for (std::size_t i = 0; i < lit.size(); ++i)
      if (lit[i]) lowest = std::min(lowest, static_cast<int>(i / kWidth)), ++count;
    return {lowest, count};
  }

  GLuint block_ = 0;
};

TEST_F(BitmapText, GlyphsShareTheBaselineAndAdvanceByWholePixels) {
  const std::string text = "Hxgp";
  const std::array<GLubyte, 3> red{255, 0, 0};
  std::vector<bool> expected(static_cast<std::size_t>(kWidth) * kHeight);
  float pen = kX;
  for (char c : text) {
    SCOPED_TRACE(std::string("glyph ") + c);
    const auto lit = Draw(
        [&] {
          glRasterPos2f(pen, kY);
          glCallList(block_ + static_cast<unsigned char>(c));
        },
        red);
    const float advance = RasterX() - pen;
    EXPECT_GT(advance, 5.0f);
    EXPECT_NEAR(advance, std::round(advance), 1e-3); // the projection adds float noise only
    const auto [lowest, count] = Extent(lit);
    EXPECT_GT(count, 10);
    // Flat-bottomed glyphs sit on the baseline; descenders reach below it.
    if (c == 'H' || c == 'x') {
      EXPECT_EQ(lowest, kY);
    } else {
      EXPECT_LT(lowest, kY - 3);
    }
    for (std::size_t i = 0; i < lit.size(); ++i)
      expected[i] = expected[i] || lit[i];
    pen += advance;
  }
  const auto lit = Draw([&] { PrintText(text, block_); }, red);
  EXPECT_NEAR(RasterX(), pen, 1e-3);
  EXPECT_TRUE(lit == expected) << "the string differs from its glyphs drawn one by one";
}

// Every printable glyph sets exactly the pixels of FreeType's rendering of it, placed by its
// bearings from the pen: whatever the list pads its bitmap with stays clear and moves nothing.
TEST_F(BitmapText, EveryGlyphDrawsItsRenderingAtItsBearings) {
  const FontPtr font = RequestFont({"Arial CE", true, false});
  ASSERT_TRUE(font && font->face);
  FT_Face face = font->face.get();
  const std::array<GLubyte, 3> red{255, 0, 0};
  for (DWORD code = 33; code < 127; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_EQ(FT_Load_Glyph(face, GlyphIndexOf(*font, code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
              0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    std::vector<bool> expected(static_cast<std::size_t>(kWidth) * kHeight);
    for (unsigned r = 0; r < bitmap.rows; ++r)
      for (unsigned x = 0; x < bitmap.width; ++x) {
        const unsigned char byte = bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + x / 8];
        if ((byte & (0x80u >> (x % 8))) == 0) continue;
        const int column = kX + face->glyph->bitmap_left + static_cast<int>(x);
        const int row = kY + face->glyph->bitmap_top - 1 - static_cast<int>(r);
        expected[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(column)] = true;
      }
    const auto lit = Draw([&] { glCallList(block_ + code); }, red);
    EXPECT_TRUE(lit == expected);
  }
}

TEST_F(BitmapText, SetBitsTakeTheRasterColourAndClearBitsLeaveTheFrame) {
  const auto red = Draw([&] { PrintText("H", block_); }, {255, 0, 0});
  const auto green = Draw([&] { PrintText("H", block_); }, {0, 255, 0});
  EXPECT_TRUE(red == green);
  // The H's box is partly clear: between its stems the frame stays untouched.
  int left = kWidth, right = -1, bottom = kHeight, top = -1, count = 0;
  for (std::size_t i = 0; i < red.size(); ++i) {
    if (!red[i]) continue;
    const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
    left = std::min(left, x), right = std::max(right, x);
    bottom = std::min(bottom, y), top = std::max(top, y);
    ++count;
  }
  ASSERT_GT(count, 0);
  EXPECT_GE(left, kX); // the left bearing lies right of the pen
  EXPECT_LT(count, (right - left + 1) * (top - bottom + 1) * 3 / 4);
  const int midX = (left + right) / 2;
  EXPECT_FALSE(red[static_cast<std::size_t>(top - 1) * kWidth + midX]);
}

TEST_F(BitmapText, MonospacedFaceAdvancesEqually) {
  const GLuint mono = CreateBitmapFont(Window(), "Courier New CE", false, false);
  std::vector<float> advances;
  for (char c : std::string("iWm.")) {
    glRasterPos2i(kX, kY);
    glCallList(mono + static_cast<unsigned char>(c));
    advances.push_back(RasterX() - kX);
  }
  for (float a : advances)
    EXPECT_EQ(a, advances.front());
  EXPECT_GT(advances.front(), 10.0f);
  glDeleteLists(mono, 256);
}

} // namespace

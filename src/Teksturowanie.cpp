#include "Teksturowanie.h"

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Strings.h"

#include <GL/gl.h>

#include <memory>
#include <new>

static_assert(sizeof(unsigned int) == sizeof(DWORD), "a texture pixel is one 32-bit word");

namespace {

bool IsJpegExtension(const std::string& extension) {
  return extension == ".jpg" || extension == ".jpe" || extension == ".jpeg";
}

// The kind of picture follows from the extension alone, never from the content.
std::unique_ptr<TGraphic> CreatePicture(const std::string& extension) {
  if (IsJpegExtension(extension)) return std::make_unique<TJPEGImage>();
  return std::make_unique<TBitmap>();
}

// Why the load under way failed; called inside a handler, it rethrows the error to name it.
std::string FailureReason(const TGraphic& picture) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    // The size is known once the headers have been read.
    return picture.Width() > 0 ? OutOfMemoryReason(picture.Width(), picture.Height())
                               : "not enough memory to read the file";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string SizeText(std::int64_t width, std::int64_t height) {
  return "a " + std::to_string(width) + " x " + std::to_string(height) + " picture";
}

// Throws when a picture of this size could not become a texture: before its buffer, its
// mipmaps and the driver's copy take what they would.
void CheckTextureSize(std::int64_t width, std::int64_t height) {
  GLint maxSide = 0; // stays 0 without a current context
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  if (maxSide > 0 && (width > maxSide || height > maxSide))
    throw Exception(SizeText(width, height) + " is larger than the " + std::to_string(maxSide) +
                    " pixels a side that this OpenGL can hold in a texture");
  if (width * height > TexturePixelBudget)
    throw Exception(SizeText(width, height) + " needs " + std::to_string(width * height * 4 >> 20) +
                    " MiB as a texture, more than the " +
                    std::to_string(TexturePixelBudget * 4 >> 20) + " MiB a texture may take");
}

} // namespace

unsigned int* LoadTextureImage(const std::string& fileName, int& width, int& height) {
  const std::unique_ptr<TGraphic> picture = CreatePicture(ExtractFileExt(fileName));
  std::unique_ptr<unsigned int[]> pixels;
  try {
    picture->LoadFromFile(fileName);
    CheckTextureSize(picture->Width(), picture->Height());
    // The buffer is allocated inside the guarded block: a picture too large for memory is a
    // load failure like any other, not an error for the caller.
    const auto count = static_cast<std::size_t>(picture->Width()) * picture->Height();
    pixels = std::make_unique_for_overwrite<unsigned int[]>(count);
    // The picture is drawn straight into the texture buffer, already in its byte order.
    picture->Draw({pixels.get(), picture->Width(), picture->Height()});
  } catch (...) {
    // The message box names the file only; the reason goes to standard error, in one write.
    ReportDiagnostic(fileName + ": " + FailureReason(*picture));
    ShowMessage("Brak pliku tekstury " + fileName);
    return nullptr;
  }
  width = picture->Width();
  height = picture->Height();
  return pixels.release();
}

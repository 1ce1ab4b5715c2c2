// JPEG pictures through libjpeg. libjpeg reports a fatal error by calling error_exit, whose
// default ends the process; ours jumps back to the recovery point set before each libjpeg call,
// which turns the error into an Exception. Warnings (corrupt data that the library can recover
// from) stay silent.
#include "Graphics.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Bounds the work a hostile progressive file can ask for; real files have around ten scans.
constexpr int MaxScans = 1000;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf recovery;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->base.format_message(cinfo, err->message);
  std::longjmp(err->recovery, 1);
}

// Recoverable warnings stay silent, as libjpeg's default handling has them, except the end of the
// data before the picture is complete: a truncated file is a failure, not a grey picture.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > MaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "More than %d scans", MaxScans);
    std::longjmp(err->recovery, 1);
  }
}

// One decompression of a picture in memory. The libjpeg steps run inside Run, under the
// recovery point; the lambda given to it must hold no objects with destructors, since a
// libjpeg error jumps over its frame.
class Decompression {
public:
  Decompression() {
    cinfo_.err = jpeg_std_error(&err_.base);
    err_.base.error_exit = OnError;
    err_.base.emit_message = OnMessage;
    progress_.progress_monitor = OnProgress;
  }
  // Starts on the picture and reads its headers.
  void Open(const BYTE* data, std::size_t size) {
    Run([&] {
      jpeg_create_decompress(&cinfo_);
      created_ = true;
      cinfo_.progress = &progress_;
      jpeg_mem_src(&cinfo_, data, static_cast<unsigned long>(size));
      jpeg_read_header(&cinfo_, TRUE);
    });
  }
  ~Decompression() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;

  template <class Steps> void Run(Steps&& steps) {
    if (setjmp(err_.recovery)) throw Exception(std::string("Invalid JPEG: ") + err_.message);
    steps();
  }

  jpeg_decompress_struct& Info() { return cinfo_; }

private:
  jpeg_decompress_struct cinfo_{};
  ErrorManager err_{};
  jpeg_progress_mgr progress_{};
  bool created_ = false;
};

} // namespace

void TJPEGImage::ReadHeader() {
  Decompression jpeg;
  jpeg.Open(Data(), Size());
  const jpeg_decompress_struct& info = jpeg.Info();
  if (info.image_width > static_cast<JDIMENSION>(MaxPictureSide) ||
      info.image_height > static_cast<JDIMENSION>(MaxPictureSide))
    throw Exception("Invalid JPEG: picture too large");
  SetSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
}

void TJPEGImage::Draw(const TPixelBuffer& target) {
  CheckTarget(target);
  // Row pointers into the target, so that libjpeg writes every pixel in its place.
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(target.Height));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] =
        reinterpret_cast<JSAMPROW>(target.Pixels + y * static_cast<std::size_t>(target.Width));

  Decompression jpeg;
  jpeg.Open(Data(), Size());
  jpeg_decompress_struct& info = jpeg.Info();
  // RGB with a fourth byte of 255: the same colour conversion as JCS_RGB, laid out as the
  // target wants it. Greyscale pictures give grey pixels.
  info.out_color_space = JCS_EXT_RGBA;
  info.dct_method = JDCT_FLOAT;
  info.scale_num = info.scale_denom = 1;
  info.buffered_image = FALSE;
  bool complete = false;
  jpeg.Run([&] {
    jpeg_start_decompress(&info);
    if (info.output_width != static_cast<JDIMENSION>(target.Width) ||
        info.output_height != static_cast<JDIMENSION>(target.Height) || info.output_components != 4)
      return;
    while (info.output_scanline < info.output_height) {
      if (jpeg_read_scanlines(&info, rows.data() + info.output_scanline,
                              info.output_height - info.output_scanline) == 0)
        return;
    }
    jpeg_finish_decompress(&info);
    complete = true;
  });
  if (!complete) throw Exception("Invalid JPEG: incomplete decode");
}

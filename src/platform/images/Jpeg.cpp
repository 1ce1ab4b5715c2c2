// JPEG pictures through libjpeg. libjpeg reports a fatal error by calling error_exit, whose
// default ends the process; ours jumps back to the recovery point set before each libjpeg call,
// which turns the error into an Exception. Warnings (corrupt data that the library can recover
// from) stay silent, except those that show the file to end before the picture does.
#include "platform/Graphics.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Bounds the work a hostile progressive file can ask for; real files have around ten scans.
constexpr int MaxScans = 1000;

constexpr const char* Truncated = "the file ends before the picture is complete";

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf recovery;
  char message[JMSG_LENGTH_MAX];
  // The data ran out: libjpeg has warned and goes on as if an end-of-image marker followed.
  bool endOfFile;
};

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

// The callbacks below allocate nothing, and their jumps leave no object with a destructor behind.
void SetMessage(ErrorManager& err, const char* text) {
  std::snprintf(err.message, sizeof err.message, "%s", text);
}

[[noreturn]] void Fail(j_common_ptr cinfo, const char* why) {
  SetMessage(ErrorsOf(cinfo), why);
  std::longjmp(ErrorsOf(cinfo).recovery, 1);
}

void OnError(j_common_ptr cinfo) {
  ErrorManager& err = ErrorsOf(cinfo);
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (err.endOfFile) {
    // Whatever goes wrong once the data has run out is that the file was cut short.
    SetMessage(err, Truncated);
  } else if (err.base.msg_code == JERR_OUT_OF_MEMORY && d->image_width > 0) {
    // The wording of OutOfMemoryReason.
    std::snprintf(err.message, sizeof err.message, "not enough memory for a %u x %u picture",
                  static_cast<unsigned>(d->image_width), static_cast<unsigned>(d->image_height));
  } else {
    err.base.format_message(cinfo, err.message);
  }
  std::longjmp(err.recovery, 1);
}

// A file that lacks only its end-of-image marker is whole, and the end of the data is no failure
// by itself. The Huffman decoders warn that a data segment ended early only when a bit that a
// coefficient needs is missing (a restart marker that is missing leaves the next interval without
// its bits): after the end of the data, that means the file was cut inside the picture. The
// arithmetic decoder reads zeros past its data as a matter of course, so there the end of the data
// says nothing and is a failure, as before. Other warnings stay silent, as in libjpeg's default
// handling.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ErrorManager& err = ErrorsOf(cinfo);
  switch (err.base.msg_code) {
  case JWRN_JPEG_EOF:
    err.endOfFile = true;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->arith_code) Fail(cinfo, Truncated);
    break;
  case JWRN_HIT_MARKER:
    if (err.endOfFile) Fail(cinfo, Truncated);
    break;
  default: break;
  }
}

void OnProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= MaxScans) return;
  ErrorManager& err = ErrorsOf(cinfo);
  std::snprintf(err.message, sizeof err.message, "the file has more than %d scans", MaxScans);
  std::longjmp(err.recovery, 1);
}

// Whether every component was in a scan and, in a progressive file, every coefficient arrived at
// full precision: what a file cut between two scans lacks. Valid only until the decompression
// finishes, which frees these tables.
bool AllScansRead(const jpeg_decompress_struct& info) {
  for (int c = 0; c < info.num_components; ++c) {
    if (!info.comp_info[c].quant_table) return false; // set on the component's first scan
    if (!info.progressive_mode) continue;
    for (int k = 0; k < DCTSIZE2; ++k)
      if (info.coef_bits[c][k] != 0) return false;
  }
  return true;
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
    if (setjmp(err_.recovery)) throw Exception(err_.message);
    steps();
  }

  jpeg_decompress_struct& Info() { return cinfo_; }
  bool EndOfFile() const { return err_.endOfFile; }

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
  CheckPictureSize(info.image_width, info.image_height);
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
  bool complete = false, truncated = false;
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
    // Every scan of a multi-scan file has been read by now, in jpeg_start_decompress.
    truncated = jpeg.EndOfFile() && !AllScansRead(info);
    if (truncated) return;
    jpeg_finish_decompress(&info);
    complete = true;
  });
  if (truncated) throw Exception(Truncated);
  if (!complete) throw Exception("the JPEG decoder stopped before the end of the picture");
}

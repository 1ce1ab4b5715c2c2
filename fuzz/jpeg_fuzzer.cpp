/*
 * Runs each fuzzer input through the JPEG decoder, ignoring whether it decoded.
 */
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodeForFuzzing<TJPEGImage>(data, size);
  return 0;
}

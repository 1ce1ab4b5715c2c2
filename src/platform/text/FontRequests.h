// A record of the font requests made while it lives, so that tests can read back what a caller
// asked the font system for. The record exists only in the test-support library (built with
// WIDOKAN_TEST_SEAMS); in the installed library a request is recorded nowhere.
#pragma once

#include "platform/Fonts.h"

#include <vector>

namespace widokan {

#ifdef WIDOKAN_TEST_SEAMS
class TFontRequestLog {
public:
  TFontRequestLog();
  ~TFontRequestLog();
  TFontRequestLog(const TFontRequestLog&) = delete;
  TFontRequestLog& operator=(const TFontRequestLog&) = delete;

  // Every request since construction, oldest first, as the font object received it.
  const std::vector<LOGFONTA>& Requests() const { return requests_; }

private:
  friend void RecordFontRequest(const LOGFONTA& request);
  std::vector<LOGFONTA> requests_;
  TFontRequestLog* outer_; // the log this one hides while it lives
};

// Adds the request to the innermost log that lives, if any.
void RecordFontRequest(const LOGFONTA& request);
#else
inline void RecordFontRequest(const LOGFONTA& /*request*/) {}
#endif

} // namespace widokan

// A record of the font requests made while it lives, so that tests can read back what a caller
// asked the font system for. Private to the build tree: no installed header names it.
#pragma once

#include "Fonts.h"

#include <vector>

class TFontRequestLog {
public:
  TFontRequestLog();
  ~TFontRequestLog();
  TFontRequestLog(const TFontRequestLog&) = delete;
  TFontRequestLog& operator=(const TFontRequestLog&) = delete;

  // Every request since construction, oldest first, as the font object received it.
  const std::vector<LOGFONTA>& Requests() const { return requests_; }

private:
  friend HFONT CreateFontIndirectA(const LOGFONTA* request);
  std::vector<LOGFONTA> requests_;
  TFontRequestLog* outer_; // the log this one hides while it lives
};

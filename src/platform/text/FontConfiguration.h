// The font configuration loaded ahead of the first font request. Private to the platform layer.
#pragma once

#include <thread>

namespace widokan {

// Loads the font configuration and the list of installed fonts on a thread of its own, so that the
// first font request need not wait for it; the start-up runs it beside the window's creation.
std::jthread StartLoadingFontConfiguration();

} // namespace widokan

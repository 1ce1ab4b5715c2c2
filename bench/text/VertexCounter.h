// Counts the vertices that glVertex2f and glVertex3f hand to OpenGL while counting is on, for
// this program's code and for the libraries it loads alike: the benchmark defines both functions
// itself (exported, so that shared libraries bind to them too) and passes every call on.
#pragma once

namespace vertex_counter {
void Start();
long Stop(); // the vertices counted since Start
} // namespace vertex_counter

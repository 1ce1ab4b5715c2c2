// Included by every installed header first: the language the headers are written in.
#pragma once

#if __cplusplus < 202002L
#error                                                                                             \
    "Widokan's headers need C++20: compile with -std=c++20 (CMake: Widokan::widokan brings cxx_std_20)"
#endif

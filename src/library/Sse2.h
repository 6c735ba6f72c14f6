#ifndef VELQUIN_LIBRARY_SSE2_H
#define VELQUIN_LIBRARY_SSE2_H

// Whether the target has SSE2 (every x86-64, and the 32-bit build, which
// asks for it): VELQUIN_HAVE_SSE2 is 1 with <emmintrin.h> included, else 0,
// and code keeps a plain path for the other targets.

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELQUIN_HAVE_SSE2 1
#else
#define VELQUIN_HAVE_SSE2 0
#endif

#endif

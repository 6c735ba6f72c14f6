#ifndef VELQUIN_EXPORT_H
#define VELQUIN_EXPORT_H

// VELQUIN_API marks what the shared library exports. Everything else is built
// with hidden visibility and stays internal. The library's sources are
// compiled once, as the DLL's own code (velquinfont_EXPORTS), and linked into
// both the shared and the static library; code that links the static one
// (tests of internals) defines VELQUINFONT_STATIC, so that it imports nothing.
#if defined(VELQUINFONT_STATIC)
#define VELQUIN_API
#elif defined(_WIN32)
#if defined(velquinfont_EXPORTS)
#define VELQUIN_API __declspec(dllexport)
#else
#define VELQUIN_API __declspec(dllimport)
#endif
#else
#define VELQUIN_API __attribute__((visibility("default")))
#endif

#endif

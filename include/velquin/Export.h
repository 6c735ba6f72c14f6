#ifndef VELQUIN_EXPORT_H
#define VELQUIN_EXPORT_H

// VELQUIN_API marks what the shared library exports. Everything else is built
// with hidden visibility and stays internal. VELQUINFONT_STATIC is defined for
// the static build of the same sources (tests of internals link that one).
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

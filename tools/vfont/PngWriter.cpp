/*
 * Encodes an 8-bit image as PNG through libpng, onto the stream of an output file. WritePng owns
 * the row pointers and the error text and hands both to WritePngStream, which makes the libpng
 * calls. On a libpng error the handler stores the message and jumps back to the setjmp there; the
 * structs are freed, false comes back and WritePng throws with the message. The stream is neither
 * flushed nor closed here, so the caller must still commit the file.
 */
#include "PngWriter.h"

#include "OutputFile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace vfont {

namespace {

struct PngErrorText {
    char text[256];
};

// libpng requires that an error handler does not return, hence the jump.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::strncpy(error->text, message != nullptr ? message : "libpng error",
                 sizeof error->text - 1);
    // strncpy writes no terminator when the message fills the 255 bytes it may use.
    error->text[sizeof error->text - 1] = '\0';
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors between setjmp and the end, since
// libpng leaves through longjmp on an error. Returns false with the message
// in error when libpng failed.
bool WritePngStream(std::FILE* stream, const Image& image, png_bytep* rows,
                    PngErrorText& error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError,
                                              OnPngWarning);
    if (png == nullptr) {
        std::strcpy(error.text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(error.text, "out of memory");
        return false;
    }
    // Has to come before the calls below, any of which may jump here on an error.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.channels == 4   ? PNG_COLOR_TYPE_RGB_ALPHA
                 : image.channels == 3 ? PNG_COLOR_TYPE_RGB
                                       : PNG_COLOR_TYPE_GRAY_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void WritePng(const Image& image, OutputFile& file)
{
    const std::size_t stride =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // libpng's row type is not const, though writing only reads the samples.
        rows[r] = const_cast<png_bytep>(image.samples.data() + r * stride);
    }
    PngErrorText error{};
    if (!WritePngStream(file.Stream(), image, rows.data(), error)) {
        file.Fail(std::string("PNG error: ") + error.text);
    }
}

} // namespace vfont

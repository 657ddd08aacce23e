// PNG pictures through libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/gdi.h"
#include "platform/hosted/gdi/framebuffer.h"

namespace hosted {

namespace {

// Writes the rows through libpng, which reports its failures by a long jump back here; false
// then. Only plain values live in this frame.
bool WriteRows(png_structp png, png_infop info, std::FILE* file,
               std::span<const win::COLORREF> pixels, int width, int height,
               std::span<png_byte> row) {
    // Gives 0 when first reached; a libpng error in a later call comes back here with another
    // value. It must therefore stand before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row y starts at y * width, so the caller's span must hold width * height pixels: at
            // width 640, pixel (2, 1) is index 642.
            win::COLORREF c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x)];
            // PNG stores red, green and blue bytes in that order, whatever the layout of a
            // COLORREF in memory.
            row[static_cast<std::size_t>(x) * 3] = win::GetRValue(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = win::GetGValue(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = win::GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool WritePng(const std::string& path, std::span<const win::COLORREF> pixels, int width, int height,
              std::string* error) {
    std::string ignored;
    std::string& cause = error == nullptr ? ignored : *error;
    // Tested before the file is opened, since "wb" would already have emptied an existing one.
    if (width <= 0 || height <= 0) {
        cause = path + ": the picture is empty";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        cause = path + ": cannot be created: " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        // Also accepts a null png, so one call serves both failures.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        cause = path + ": the PNG writer cannot start";
        return false;
    }
    // Lives here and not in WriteRows, so that a long jump does not skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    bool written = WriteRows(png, info, file, pixels, width, height, row);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::fclose(file);
        cause = path + ": writing the PNG picture failed";
        return false;
    }
    // Closing flushes what is still buffered, so a full disk may show only now.
    if (std::fclose(file) != 0) {
        cause = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace hosted

/*
 * Turns the bytes of a terrarium PNG into a grid of heights with libpng. The public function
 * checks the signature, owns the buffers and converts the samples, while decodeRgb makes the
 * libpng calls. Errors inside libpng, short input and wrong dimensions all leave decodeRgb through
 * a long jump and come back as false, which becomes a malformed exception.
 */
#include "reallife/RealHeightTile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace pm {

namespace {

struct PngSource {
    const png_byte *data;
    std::size_t size;
    std::size_t at;
};

void readPng(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // at never exceeds size, so the subtraction cannot wrap, whereas at + length could.
    if (source->size - source->at < length)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// libpng requires that its error handler does not return; this jumps back to the setjmp in
// decodeRgb.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// The stored 8-bit red, green and blue samples of a 256 x 256 PNG, top row first, into rgb
// (256 x 256 x 3 bytes). No gamma or colour-space transform is asked for, so none is made;
// palettes and grey are expanded, 16-bit samples cut to their high byte, alpha dropped.
// Only plain data lives across setjmp.
bool decodeRgb(const png_byte *data, std::size_t size, png_byte *rgb, png_bytep *rows)
{
    PngSource source{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Reached a second time after any error. png and info are not changed after this point, so
    // their values are still defined here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPng);
    png_set_user_limits(png, 4096, 4096);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != RealHeightTile::size || png_get_image_height(png, info) != RealHeightTile::size)
        png_longjmp(png, 1);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Must follow the transform calls, as only then does the row size below describe the converted
    // samples.
    png_read_update_info(png, info);
    // 256 pixels of 3 bytes make 768; a longer row would be written past the end of its place in
    // rgb.
    if (png_get_rowbytes(png, info) != RealHeightTile::size * 3)
        png_longjmp(png, 1);
    for (int r = 0; r < RealHeightTile::size; ++r)
        rows[r] = rgb + std::size_t(r) * RealHeightTile::size * 3;
    png_read_image(png, rows);
    // Reads on to the end of the file, so data cut off after the pixels fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

RealHeightTile RealHeightTile::terrarium(const QByteArray &bytes)
{
    static constexpr unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), signature, 8) != 0)
        throw RealTileException(RealTileError::malformed);
    constexpr std::size_t pixels = std::size_t(size) * size;
    auto rgb = std::make_unique<png_byte[]>(pixels * 3);
    png_bytep rows[size];
    if (!decodeRgb(reinterpret_cast<const png_byte *>(bytes.constData()), std::size_t(bytes.size()), rgb.get(), rows))
        throw RealTileException(RealTileError::malformed);
    RealHeightTile tile;
    tile.heights.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const png_byte *p = rgb.get() + 3 * i;
        // Samples 128, 10, 64 give 32768 + 10 - 32768 = 10, plus 64 / 256 = 0.25, so 10.25 m.
        tile.heights[i] = float(p[0] * 256 + p[1] - 32768) + float(p[2]) / 256;
    }
    return tile;
}

} // namespace pm

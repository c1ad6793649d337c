#pragma once

// Writes a large baseline JPEG photo row by row, so neither a test nor a
// benchmark needs the whole picture in memory to make one.

#include "platform/PathBytes.h"

#include <QString>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace largejpeg {

// A width x height colour picture of smooth light with fine texture,
// 4:2:0, at the given quality, with two quantization tables or three (the
// second chroma component with a table of its own). Each table is written in
// a segment of its own. False when the file cannot be written.
inline bool write(const QString& path, int width, int height, int quality = 85, int tables = 2)
{
    FILE* out = std::fopen(platform::pathBytes(path).constData(), "wb");
    if (out == nullptr)
        return false;
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (tables == 3) {
        info.quant_tbl_ptrs[2] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&info));
        *info.quant_tbl_ptrs[2] = *info.quant_tbl_ptrs[1];
        info.quant_tbl_ptrs[2]->quantval[0] += 1;
        info.comp_info[2].quant_tbl_no = 2;
    }
    info.dct_method = JDCT_IFAST;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const unsigned y = info.next_scanline;
        for (int x = 0; x < width; ++x) {
            const unsigned texture = (unsigned(x) * 2654435761u ^ y * 40503u) >> 28;
            row[size_t(x) * 3 + 0] = (unsigned char)((x * 255 / width + texture) & 0xFF);
            row[size_t(x) * 3 + 1] = (unsigned char)((y * 255 / unsigned(height) + texture) & 0xFF);
            row[size_t(x) * 3 + 2] = (unsigned char)(96 + texture * 4);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool written = std::ferror(out) == 0;
    return std::fclose(out) == 0 && written;
}

} // namespace largejpeg

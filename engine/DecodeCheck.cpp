// Decides whether a rebuilt image decodes, through libjpeg at an eighth of
// its size, one row at a time.

#include "engine/DecodeCheck.h"

#include "engine/ByteCopy.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace decodecheck {

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Warnings (corrupt entropy data, a missing end marker) do not fail a
// decode, as they do not for an image viewer; they are not printed either.
void quiet(j_common_ptr) {}

// What the decoder may hold at once. A single-scan image needs only a few
// rows of blocks; an image of several scans (progressive) needs every
// coefficient of the picture, two bytes a sample, so that store is allowed in
// proportion to the file: a header cannot claim a huge picture that its data
// does not hold.
int64_t memoryLimit(int64_t fileSize)
{
    constexpr int64_t floor = int64_t(64) << 20;
    constexpr int64_t ceiling = int64_t(1) << 30;
    return std::clamp<int64_t>(fileSize * 64, floor, ceiling);
}

// libjpeg's error exit jumps over C++ frames, so everything it may leave
// behind lives here, in plain C objects that one function releases. The
// warnings the decode gave, or -1 when it failed.
long decodeFile(FILE* file, int64_t fileSize)
{
    jpeg_decompress_struct info {};
    ErrorExit error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.output_message = quiet;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(memoryLimit(fileSize));
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // An image viewer shows pictures of one (gray), three (colour) or four
    // (CMYK) components; any other count is not an image to it.
    if (info.num_components != 1 && info.num_components != 3 && info.num_components != 4) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    // The scaled inverse transform still entropy-decodes every block; only
    // the picture it yields is an eighth of the size on each side.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const long warnings = error.manager.num_warnings;
    jpeg_destroy_decompress(&info);
    return warnings;
}

} // namespace

bool decodes(const QString& path)
{
    bytecopy::InputFile file(path);
    if (!file)
        return false;
    const int64_t size = bytecopy::endOf(file.get());
    return fseeko(file.get(), 0, SEEK_SET) == 0 && decodeFile(file.get(), size) >= 0;
}

long decodeWarnings(FILE* file)
{
    fflush(file);
    const int64_t size = bytecopy::endOf(file);
    const long warnings = fseeko(file, 0, SEEK_SET) == 0 ? decodeFile(file, size) : -1;
    fseeko(file, 0, SEEK_END);
    return warnings;
}

} // namespace decodecheck

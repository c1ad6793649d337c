// Decides whether a rebuilt image decodes, through libjpeg at an eighth of
// its size, one row at a time.

#include "engine/DecodeCheck.h"

#include "engine/ByteCopy.h"
#include "engine/ReadFailure.h"
#include "engine/StreamSize.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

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

// Hands the decoder the file in large blocks. Past the end it gives an end
// marker (FF D9) with a warning each time it is asked, as libjpeg's own file
// source does, but never asks the file again and skips past the end in one
// step: with libjpeg's source one segment length reaching past a cut file's
// end cost a read of the file for every two bytes skipped.
struct FileSource {
    jpeg_source_mgr manager;
    FILE* file;
    bool ended;
    JOCTET block[64 * 1024];
};

FileSource& sourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<FileSource*>(info->src);
}

void startSource(j_decompress_ptr) {}

boolean fillBlock(j_decompress_ptr info)
{
    FileSource& source = sourceOf(info);
    size_t count = source.ended ? 0 : std::fread(source.block, 1, sizeof source.block, source.file);
    // A failed read ends the image as its end would; the failure is noted,
    // so the image is not kept however well its first part decodes.
    if (count < sizeof source.block && readfailure::check(source.file))
        count = 0;
    if (count == 0) {
        source.ended = true;
        WARNMS(info, JWRN_JPEG_EOF);
        source.block[0] = 0xFF;
        source.block[1] = JPEG_EOI;
        count = 2;
    }
    source.manager.next_input_byte = source.block;
    source.manager.bytes_in_buffer = count;
    return TRUE;
}

void skipBytes(j_decompress_ptr info, long count)
{
    FileSource& source = sourceOf(info);
    jpeg_source_mgr& manager = source.manager;
    if (count <= 0)
        return;
    if (size_t(count) > manager.bytes_in_buffer && !source.ended) {
        const long beyond = count - long(manager.bytes_in_buffer);
        manager.bytes_in_buffer = 0;
        if (fseeko(source.file, beyond, SEEK_CUR) == 0) {
            count = 0;
            fillBlock(info);
        } else {
            count = beyond;
        }
    }
    while (size_t(count) > manager.bytes_in_buffer) {
        count -= long(manager.bytes_in_buffer);
        fillBlock(info);
        if (source.ended)
            count = std::min<long>(count, 2); // the end marker is what the skip lands on
    }
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= size_t(count);
}

void endSource(j_decompress_ptr) {}

void useFileSource(j_decompress_ptr info, FileSource& source, FILE* file)
{
    source.manager.init_source = startSource;
    source.manager.fill_input_buffer = fillBlock;
    source.manager.skip_input_data = skipBytes;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = endSource;
    source.manager.bytes_in_buffer = 0;
    source.manager.next_input_byte = nullptr;
    source.file = file;
    source.ended = false;
    info->src = &source.manager;
}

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
    FileSource source {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.output_message = quiet;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(memoryLimit(fileSize));
    useFileSource(&info, source, file);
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
    // Read from the start, where the stream was just opened.
    const std::optional<int64_t> size = streamsize::ofInput(file.get());
    if (!size)
        return false;
    return decodeFile(file.get(), *size) >= 0;
}

Warnings decodeWarnings(FILE* file)
{
    // Bytes still in the stream's buffer that cannot be written would leave
    // a shorter image to judge; a failed seek would judge from the wrong
    // place or put the next write there.
    if (fflush(file) != 0)
        return {platform::IoOutcome::failedNow()};
    const std::optional<int64_t> size = streamsize::of(file);
    if (!size || fseeko(file, 0, SEEK_SET) != 0)
        return {platform::IoOutcome::failedNow()};
    const long warnings = decodeFile(file, *size);
    if (fseeko(file, 0, SEEK_END) != 0)
        return {platform::IoOutcome::failedNow()};
    return {platform::IoOutcome::ok(), warnings};
}

} // namespace decodecheck

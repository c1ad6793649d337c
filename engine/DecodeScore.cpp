// Decodes a rebuilt image with libjpeg to count its warnings.

#include "engine/DecodeScore.h"

#include <csetjmp>
#include <cstdint>
#include <vector>

#include <jpeglib.h>

namespace decodescore {
namespace {

// Larger images are not decoded for a comparison (a progressive one holds
// all its coefficients while it decodes): the file's own tables stand.
constexpr int64_t kMaxPixels = int64_t(40) * 1000 * 1000;

// The libjpeg manager comes first, so the pointer libjpeg keeps in info->err can be cast back to
// reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's error exit and jumps back to the setjmp in measure, which scores
// the image as not decoding.
void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings still count in num_warnings; they are only not printed.
void quiet(j_common_ptr) {}

} // namespace

DecodeScore measure(FILE* file)
{
    DecodeScore score;
    // The bytes written so far must reach the file before the decoder reads it from its start.
    fflush(file);
    rewind(file);

    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = quiet;
    std::vector<unsigned char> row;

    // A libjpeg error lands here: the image is measured as not decoding, and the file goes back to
    // its end for later writes.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        score.measured = true;
        score.decodes = false;
        fseeko(file, 0, SEEK_END);
        return score;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // An image of 8000 by 6000 (48 million pixels) is skipped and stays unmeasured, so better()
    // gives false and the file's own tables stand.
    if (int64_t(info.image_width) * info.image_height <= kMaxPixels) {
        info.scale_num = 1;
        info.scale_denom = 8;
        jpeg_start_decompress(&info);
        row.resize(size_t(info.output_width) * size_t(info.output_components));
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        score.measured = true;
        score.decodes = true;
        score.warnings = errors.base.num_warnings;
    }
    jpeg_destroy_decompress(&info);
    fseeko(file, 0, SEEK_END);
    return score;
}

// A candidate decoding with 3 warnings beats a preferred one with 5; when both fail to decode,
// neither is better.
bool better(const DecodeScore& candidate, const DecodeScore& preferred)
{
    if (!candidate.measured || !preferred.measured)
        return false;
    if (candidate.decodes != preferred.decodes)
        return candidate.decodes;
    return candidate.decodes && candidate.warnings < preferred.warnings;
}

} // namespace decodescore

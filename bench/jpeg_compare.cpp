// Development tool: decodes a reference JPEG and candidate JPEGs with
// libjpeg-turbo and prints, per candidate, whether it decodes, whether it
// decodes without a warning, whether its pixels equal the reference's and
// its PSNR against them. Used by bench/quality.
//
//   jpeg_compare <reference.jpg> <candidate.jpg>...
//   -> one line per candidate: decodes clean identical psnr

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Decoded {
    bool decodes = false;
    bool clean = false;
    int width = 0;
    int height = 0;
    int pixelFormat = TJPF_RGB;
    std::vector<unsigned char> pixels;
};

std::vector<unsigned char> readAll(const char* path)
{
    std::vector<unsigned char> data;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return data;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(f);
    return data;
}

// pixelFormat -1: chosen by the file's colour space (CMYK stays CMYK).
Decoded decode(const char* path, int pixelFormat)
{
    Decoded out;
    const std::vector<unsigned char> data = readAll(path);
    if (data.empty())
        return out;
    tjhandle handle = tjInitDecompress();
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, data.data(), (unsigned long)data.size(), &out.width, &out.height, &subsampling,
            &colorspace) != 0) {
        tjDestroy(handle);
        return out;
    }
    if (pixelFormat < 0)
        pixelFormat = (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) ? TJPF_CMYK : TJPF_RGB;
    out.pixelFormat = pixelFormat;
    out.pixels.resize(size_t(out.width) * out.height * tjPixelSize[pixelFormat]);
    const int rc = tjDecompress2(handle, data.data(), (unsigned long)data.size(), out.pixels.data(), out.width, 0,
        out.height, pixelFormat, 0);
    out.decodes = rc == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
    out.clean = rc == 0;
    tjDestroy(handle);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: jpeg_compare <reference.jpg> <candidate.jpg>...\n");
        return 2;
    }
    const Decoded reference = decode(argv[1], -1);
    for (int i = 2; i < argc; ++i) {
        const Decoded candidate = decode(argv[i], reference.pixelFormat);
        bool identical = false;
        double psnr = 0;
        if (candidate.decodes && reference.decodes && candidate.width == reference.width
            && candidate.height == reference.height) {
            double squares = 0;
            for (size_t k = 0; k < reference.pixels.size(); ++k) {
                const double d = double(reference.pixels[k]) - candidate.pixels[k];
                squares += d * d;
            }
            identical = squares == 0;
            const double mse = squares / double(reference.pixels.size());
            psnr = identical ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
        }
        std::printf("%d %d %d %.2f\n", candidate.decodes ? 1 : 0, candidate.clean ? 1 : 0, identical ? 1 : 0, psnr);
    }
    return 0;
}

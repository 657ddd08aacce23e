// Buffer-to-buffer calls of zlib, libbz2, liblzma and libzstd.
#include "other_codecs.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

namespace bench {
namespace {

// compress2 reads the buffer's capacity from size and writes the packed length back to it, so one
// variable serves both resizes. The first makes room for zlib's worst case, and the second cuts
// the unused tail so that packed.size() is the real result.
bool ZlibPack(const Bytes& source, Bytes& packed, int level) {
    uLongf size = compressBound(source.size());
    packed.resize(size);
    if (compress2(packed.data(), &size, source.data(), source.size(), level) != Z_OK) return false;
    packed.resize(size);
    return true;
}

bool ZlibExpand(const Bytes& packed, Bytes& expanded) {
    uLongf size = expanded.size();
    // Data that needs more room than expanded has makes uncompress fail, and the comparison turns
    // down data that ends early: for an expected 100 bytes, 99 come back as Z_OK with size 99,
    // hence false.
    return uncompress(expanded.data(), &size, packed.data(), packed.size()) == Z_OK &&
           size == expanded.size();
}

bool Bzip2Pack(const Bytes& source, Bytes& packed, int level) {
    // The room is worked out by hand, as libbz2 has no call for it: 1000 source bytes get 1000 +
    // 10 + 600 = 1610.
    auto size = static_cast<unsigned>(source.size() + source.size() / 100 + 600);
    packed.resize(size);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &size,
                                 const_cast<char*>(reinterpret_cast<const char*>(source.data())),
                                 static_cast<unsigned>(source.size()), level, 0, 0) != BZ_OK)
        return false;
    packed.resize(size);
    return true;
}

bool Bzip2Expand(const Bytes& packed, Bytes& expanded) {
    auto size = static_cast<unsigned>(expanded.size());
    return BZ2_bzBuffToBuffDecompress(
               reinterpret_cast<char*>(expanded.data()), &size,
               const_cast<char*>(reinterpret_cast<const char*>(packed.data())),
               static_cast<unsigned>(packed.size()), 0, 0) == BZ_OK &&
           size == expanded.size();
}

bool XzPack(const Bytes& source, Bytes& packed, int level) {
    packed.resize(lzma_stream_buffer_bound(source.size()));
    // A write position, not a capacity: encoding starts at 0 and leaves it at the packed length.
    std::size_t size = 0;
    if (lzma_easy_buffer_encode(static_cast<std::uint32_t>(level), LZMA_CHECK_CRC64, nullptr,
                                source.data(), source.size(), packed.data(), &size,
                                packed.size()) != LZMA_OK)
        return false;
    packed.resize(size);
    return true;
}

bool XzExpand(const Bytes& packed, Bytes& expanded) {
    // The largest value switches off the decoder's memory limit.
    std::uint64_t memoryLimit = UINT64_MAX;
    std::size_t in = 0;
    std::size_t out = 0;
    return lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, packed.data(), &in, packed.size(),
                                     expanded.data(), &out, expanded.size()) == LZMA_OK &&
           out == expanded.size();
}

bool ZstdPack(const Bytes& source, Bytes& packed, int level) {
    packed.resize(ZSTD_compressBound(source.size()));
    std::size_t size =
        ZSTD_compress(packed.data(), packed.size(), source.data(), source.size(), level);
    // The one return value is either a length or an error code, so the test must come before
    // resize, which would take an error for a huge length.
    if (ZSTD_isError(size)) return false;
    packed.resize(size);
    return true;
}

bool ZstdExpand(const Bytes& packed, Bytes& expanded) {
    std::size_t size =
        ZSTD_decompress(expanded.data(), expanded.size(), packed.data(), packed.size());
    return !ZSTD_isError(size) && size == expanded.size();
}

} // namespace

const std::vector<OtherCodec>& OtherCodecs() {
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const std::vector<OtherCodec> codecs = {
        {"gzip -6", ZlibPack, ZlibExpand, 6},    {"gzip -9", ZlibPack, ZlibExpand, 9},
        {"bzip2 -9", Bzip2Pack, Bzip2Expand, 9}, {"xz -6", XzPack, XzExpand, 6},
        {"zstd -19", ZstdPack, ZstdExpand, 19},
    };
    return codecs;
}

} // namespace bench

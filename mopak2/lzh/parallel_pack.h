// Packing on several threads, to the same bytes as the LZH export.
//
// The positions enter and leave the match trees in position order whatever tokens are chosen,
// so the match of every position can be found ahead of the token choice. Each searcher owns the
// trees of some first bytes, keeps its own copy of the window and of the trees, moves through
// all positions in order and runs the full match search for the positions it owns, leaving each
// match in a bounded array of its own. The caller's thread reads the source, takes the matches
// in order, chooses the tokens and codes them with the codec's Huffman model, as the export's
// encoder does; it is a searcher too, of a smaller share of the trees, which it brings along
// just ahead of the tokens.
//
// This is an interface inside the library and its tools; the library's exports do not offer it
// (the LZH export stays on its caller's thread). A run holds the codec's run lock, as an LZH call
// does, since the coder is the codec's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mopak2/lzh/stream_ends.h"

namespace lzh {

// The most searchers a run has, the caller's thread among them: search threads beyond
// MAX_SEARCH_THREADS - 1 are not started.
constexpr unsigned MAX_SEARCH_THREADS = 64;

// The sizes of what the threads share, each rounded up to a power of 2: the source's bytes held
// at once (at least twice the matches and 4096), and the matches a searcher keeps (its most lead
// over the coder, at least 256). The defaults suit any input; the tests take small rings, which
// wrap and make the threads wait often.
struct PackRings {
    std::uint64_t input = std::uint64_t{1} << 20;
    std::uint64_t results = std::uint64_t{1} << 16;
};

// Packs the source into the target: the header holds size, then the bytes the source gives
// until it ends are coded, with searchThreads threads (at least 1) finding matches while the
// calling thread codes (and finds some). Gives LZH_OK, LZH_READ_FAILED or LZH_WRITE_FAILED; after
// a failure the target holds an unspecified part of the stream. The bytes are those the LZH
// export writes for a file of size bytes with the same content. Memory with the default rings:
// about 1 MiB, and 0.55 MiB per searcher, whatever the input's size. Throws std::system_error
// when a thread cannot be started, std::bad_alloc when the memory cannot be had.
std::int32_t PackParallel(std::int32_t size, PackSource& source, PackTarget& target,
                          unsigned searchThreads, PackRings rings = {});

// The packed stream of the size bytes at data, as PackParallel makes it.
std::vector<std::uint8_t> PackBufferParallel(const std::uint8_t* data, std::size_t size,
                                             unsigned searchThreads, const PackRings& rings = {});

} // namespace lzh

// The codec's constants and its one state record.
//
// One run (one call of LZH) owns the whole record: the file buffers and their positions, the bit
// reader and writer, the window of past bytes, the adaptive Huffman tree and the encoder's match
// trees. Every operation of the codec works on this record.
#pragma once

#include <cstdint>

#include "mopak2.h"
#include "platform/types.h"

namespace lzh_reference {

constexpr int WINDOW_SIZE = 4096; // ring of past bytes; positions are taken mod 4096
constexpr std::uint16_t WINDOW_MASK = 0xFFF;
constexpr int LOOKAHEAD = 60;     // longest match, and the encoder's look-ahead
constexpr int MIN_MATCH = 3;      // shortest match coded as a match
constexpr int SYMBOL_COUNT = 314; // 0-255 literal bytes, 256-313 match lengths 3-60
constexpr int NODE_COUNT = 627;   // nodes of the Huffman tree (2 * 314 - 1)
constexpr int ROOT_NODE = 626;
constexpr std::uint16_t WEIGHT_LIMIT = 0x8000;          // root weight that forces a rebuild
constexpr std::int32_t IO_BUFFER_SIZE = 10240;          // each of the two file buffers
constexpr int START_POSITION = WINDOW_SIZE - LOOKAHEAD; // 4036: window position of byte 0
constexpr std::uint8_t FILL_BYTE = 0x20;                // initial content of positions 0 to 4035
constexpr int MIRROR_SIZE = LOOKAHEAD - 1; // 59 copies of positions 0-58 behind the ring
constexpr int WINDOW_STORAGE = WINDOW_SIZE + MIRROR_SIZE; // 4155
constexpr int MATCH_SYMBOL_BASE = 253;                    // symbol = length + 253

// The match trees of the encoder: nodes are window positions, NO_NODE an empty link, and
// treeHigher[ANCHOR_BASE + c] the root of the tree of strings beginning with byte c.
constexpr std::uint16_t NO_NODE = 4096;
constexpr int ANCHOR_BASE = 4097;
constexpr int TREE_LINKS = WINDOW_SIZE + 1; // 4097: entry 4096 takes writes aimed at NO_NODE
constexpr int TREE_HIGHER_LINKS = ANCHOR_BASE + 256; // 4353

struct CodecState {
    std::int32_t CodecStatus; // LZH_OK (-1) or the code of the last failure

    // The source and the target, opened by the export.
    win::HFILE source;
    win::HFILE target;

    // Byte reader on the source.
    std::uint8_t* inputBuffer; // IO_BUFFER_SIZE bytes
    std::int32_t inputPos;     // next byte to take
    std::int32_t inputFill;    // bytes the last refill delivered; negative when it failed
    bool sourceEnded;          // a refill delivered 0 bytes: the source is used up
    std::int32_t bytesPastEnd; // bytes taken from the buffer after the source was used up

    // Byte writer on the target.
    std::uint8_t* outputBuffer; // IO_BUFFER_SIZE bytes
    std::int32_t outputPos;     // bytes waiting to be written

    // Bit reader: the next bit in bit 15. The lowest inPastEndBits of the inBitCount buffered
    // bits came from bytes taken after the source was used up.
    std::uint16_t inBits;
    std::uint8_t inBitCount;
    std::uint8_t inPastEndBits;

    // Bit writer: the first pending bit in bit 15.
    std::uint16_t outBits;
    std::uint16_t outBitCount;

    // The ring and its mirror of positions 0-58.
    std::uint8_t window[WINDOW_STORAGE];

    // The adaptive Huffman tree. child[n] of an internal node is its first child (the second is
    // child[n] + 1); of a leaf it is NODE_COUNT + symbol. parent[NODE_COUNT + s] is the node
    // holding the leaf of symbol s. weight[NODE_COUNT] is a sentinel above every real weight.
    std::uint16_t weight[NODE_COUNT + 1];
    std::uint16_t child[NODE_COUNT];
    std::uint16_t parent[NODE_COUNT + SYMBOL_COUNT];

    // The encoder's match trees and the result of the last search.
    std::uint16_t treeLower[TREE_LINKS];
    std::uint16_t treeHigher[TREE_HIGHER_LINKS];
    std::uint16_t treeParent[TREE_LINKS];
    std::uint16_t matchLength; // 0, or 3 to 60
    std::uint16_t matchOffset; // distance - 1
};

// The library's one codec; runs use it one at a time.
extern CodecState codec;

// Prepares the window for a run: positions 0 to 4035 hold spaces, positions 4036 to 4095 and the
// mirror hold zeros, so that a run's output never depends on an earlier run.
void ResetWindow();

} // namespace lzh_reference

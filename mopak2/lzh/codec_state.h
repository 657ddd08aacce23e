// The codec's constants and its one state record.
//
// One run (one call of LZH) owns the whole record: the file buffers and their positions, the bit
// reader and writer, the window of past bytes, the adaptive Huffman tree and the encoder's match
// trees. Every operation of the codec works on this record.
#pragma once

#include <cstdint>
#include <mutex>

#include "mopak2.h"
#include "mopak2/lzh/stream_ends.h"
#include "platform/types.h"

namespace lzh {

constexpr int WINDOW_SIZE = 4096; // ring of past bytes; positions are taken mod 4096
constexpr std::uint16_t WINDOW_MASK = 0xFFF;
constexpr int LOOKAHEAD = 60;     // longest match, and the encoder's look-ahead
constexpr int MIN_MATCH = 3;      // shortest match coded as a match
constexpr int SYMBOL_COUNT = 314; // 0-255 literal bytes, 256-313 match lengths 3-60
constexpr int NODE_COUNT = 627;   // nodes of the Huffman tree (2 * 314 - 1)
constexpr int ROOT_NODE = 626;
constexpr std::uint16_t WEIGHT_LIMIT = 0x8000; // root weight that forces a rebuild
// Behind the tree's weights: sentinels, and the spare counts of a code table's short paths.
constexpr int WEIGHT_PADDING = 16;
// The code table reads the first TABLE_BITS branches of a code at once.
constexpr int TABLE_BITS = 6;
constexpr int TABLE_SIZE = 1 << TABLE_BITS;
// A path of the code table shorter than TABLE_BITS goes on through these nodes, SPARE_NODE + i at
// depth i + 1: places in the weights' padding whose counts mean nothing.
constexpr int SPARE_NODE = NODE_COUNT + 1;
constexpr std::int32_t IO_BUFFER_SIZE = 10240;          // each of the two file buffers
constexpr int START_POSITION = WINDOW_SIZE - LOOKAHEAD; // 4036: window position of byte 0
constexpr std::uint8_t FILL_BYTE = 0x20;                // initial content of positions 0 to 4035
constexpr int MIRROR_SIZE = LOOKAHEAD - 1; // 59 copies of positions 0-58 behind the ring
constexpr int WINDOW_STORAGE = WINDOW_SIZE + MIRROR_SIZE; // 4155
// The match search compares 8 bytes at a time: the last comparison of a string at position 4095
// reads 5 bytes beyond the mirror. Those bytes never count towards a match.
constexpr int COMPARE_SLACK = 8;
// The decoder keeps the produced bytes in a straight line instead of a ring: the start-of-run
// window (positions 4036 to 4095, then 0 to 4035) and behind it the bytes of four output blocks,
// so that a match is copied 8 bytes at a time and the line is moved back only now and then.
// The slack takes what a copy of 16 bytes, then 8 at a time, writes beyond a match's end.
constexpr int COPY_SLACK = 16;
constexpr int HISTORY_START = WINDOW_SIZE;
constexpr int HISTORY_SIZE = HISTORY_START + 4 * IO_BUFFER_SIZE + LOOKAHEAD + COPY_SLACK;
constexpr int MATCH_SYMBOL_BASE = 253; // symbol = length + 253
// The parent link behind the leaves' links, which no node reads: an exchange that moves a leaf
// writes its second link there.
constexpr int PARENT_SPARE = NODE_COUNT + SYMBOL_COUNT;

// The match trees of the encoder: nodes are window positions, NO_NODE an empty link, and
// the higher link of anchor ANCHOR_BASE + c the root of the tree of strings beginning with c.
constexpr std::uint16_t NO_NODE = 4096;
constexpr int ANCHOR_BASE = 4097;
constexpr int TREE_LINKS = WINDOW_SIZE + 1; // 4097: entry 4096 takes writes aimed at NO_NODE
constexpr int TREE_HIGHER_LINKS = ANCHOR_BASE + 256; // 4353
constexpr int LOWER = 0;
constexpr int HIGHER = 1;

// A leaf of a match tree, remembered with what lets a new string go below it without the
// descent. While an entry holds a node: bound[LOWER] and bound[HIGHER] are the node's in-order
// neighbours, the nearest strings below and above its own (NO_NODE: none on that side), both on
// its path from the root; and every node on that path is older than the node itself. The
// prefixes are bytes 1 to 4 of the neighbours' strings as numbers that order as the bytes do,
// 0 and 0xFFFFFFFF for a missing neighbour; an entry that holds nothing has node NO_NODE and
// prefixes that no string lies between (0xFFFFFFFF below, 0 above).
constexpr int CHAIN_ENDS = 4;
struct ChainEnd {
    std::uint16_t node;
    std::uint16_t bound[2];
    std::uint32_t boundPrefix[2];
};

// A tree whose descents have grown long gets an index over its strings in their order: levels
// 1 to INDEX_LEVELS of a skip list, each a sublist of the one below (level 0 is the tree's list
// of neighbours), a node joining each next level with a chance of one in four.
constexpr int INDEX_LEVELS = 6;

// Marks of a tree: its last descent that asked for a match met many nodes; it has an index; it may
// have chain ends (when it has none, the mark may stay until an insertion or removal looks).
constexpr std::uint8_t TREE_DEEP = 1;
constexpr std::uint8_t TREE_INDEXED = 2;
constexpr std::uint8_t TREE_ENDS = 4;

// The encoder's window of past bytes and its match trees, with the result of the last search:
// the codec's own record in CodecState, and one per thread of the parallel packer. A record
// starts zeroed (value-initialised), as the codec's does: recentByPrefix must hold window
// positions, and the slack behind the mirror is read by the comparisons.
struct MatchTrees {
    // The ring, its mirror of positions 0-58, and the slack of the match search. The window, the
    // tree links and the parent links each begin on a cache line of 64 bytes: packing measured a
    // little faster so than with them where the fields before left them.
    alignas(64) std::uint8_t window[WINDOW_STORAGE + COMPARE_SLACK];
    // treeLink[p][LOWER]: the subtree of strings that sort below p's string; treeLink[p][HIGHER]:
    // those at or above it, and treeLink[ANCHOR_BASE + c][HIGHER] the root of the tree of byte
    // c. The two links of a node sit side by side and are indexed by the direction, so that the
    // search fetches both before it knows which way it goes, and steps down without a branch.
    alignas(64) std::uint16_t treeLink[TREE_HIGHER_LINKS][2];
    alignas(64) std::uint16_t treeParent[TREE_LINKS];
    // The strings of each tree in their order, as a list: treeNeighbour[p][LOWER] is the node of
    // the nearest string below p's in p's tree, treeNeighbour[p][HIGHER] that of the nearest one
    // above it (NO_NODE: none). A new string goes below the one of its two neighbours that has
    // no child on its side, and the greatest string below a node is its lower neighbour, so that
    // an insertion that knows a node near its place, and every removal, need not walk the tree.
    // Entry NO_NODE takes the writes aimed at a missing neighbour.
    alignas(64) std::uint16_t treeNeighbour[TREE_LINKS][2];
    // Per tree, its newest leaves (the most recently placed first), each with its in-order
    // neighbours: a string between them goes below the leaf, and finds its match there, without
    // the descent (see match_trees.cpp).
    ChainEnd chainEnds[256][CHAIN_ENDS];
    // By the first two bytes of a string (the first in the low byte), the position last inserted
    // whose string began with them: a node near the place of the next such string, when it is
    // still in its tree with those bytes.
    std::uint16_t recentByPrefix[1 << 16];
    // Per tree, what the insertions into it and the removals from it have to look at besides
    // the tree (TREE_DEEP, TREE_INDEXED and TREE_ENDS below; 0 for most trees, so that one test
    // passes them all by).
    std::uint8_t treeMarks[256];
    // The index of the trees that have one (TREE_INDEXED): indexLink[j - 1][p] are the nodes before
    // and after p on level j (LOWER, HIGHER), the anchor ANCHOR_BASE + c standing before the
    // first node of tree c on every level and NO_NODE after the last (entry NO_NODE takes the
    // writes aimed at it); indexLevel[p] is the highest level p is on, indexFirst[c] the least
    // string of tree c. indexSeed draws the levels; indexCredit counts down the samples of a
    // tree's depth that found it shallow, and indexSamples the insertions between samples.
    // indexReach[c] tells whether the long walks from the copy serve tree c (above 0: they do).
    alignas(64) std::uint16_t indexLink[INDEX_LEVELS][TREE_HIGHER_LINKS][2];
    std::uint8_t indexLevel[WINDOW_SIZE];
    std::uint16_t indexFirst[256];
    std::uint8_t indexCredit[256];
    std::uint8_t indexSamples[256];
    std::uint8_t indexReach[256];
    std::uint32_t indexSeed;
    std::uint16_t matchLength; // 0, or 3 to 60
    std::uint16_t matchOffset; // distance - 1
};

// A place for the packed stream other than a file: takes each full output block and the last
// one, and gives how many of its bytes it took.
class BlockSink {
  public:
    virtual std::int32_t Put(const std::uint8_t* bytes, std::int32_t count) = 0;

  protected:
    ~BlockSink() = default;
};

struct CodecState {
    std::int32_t CodecStatus; // LZH_OK (-1) or the code of the last failure

    // The source and the target, opened by the export.
    win::HFILE source;
    win::HFILE target;

    // Byte reader on the source, or on feed when one is set.
    PackSource* feed;
    std::uint8_t* inputBuffer; // IO_BUFFER_SIZE bytes
    std::int32_t inputPos;     // next byte to take
    std::int32_t inputFill;    // bytes the last refill delivered; negative when it failed
    bool sourceEnded;          // a refill delivered 0 bytes: the source is used up
    std::int32_t bytesPastEnd; // bytes taken from the buffer after the source was used up

    // Byte writer on the target, or on sink when one is set.
    BlockSink* sink;
    std::uint8_t* outputBuffer; // IO_BUFFER_SIZE bytes
    std::int32_t outputPos;     // bytes waiting to be written

    // Bit reader: the next bit in bit 63. The lowest inPastEndBits of the inBitCount buffered
    // bits came from bytes taken after the source was used up.
    std::uint64_t inBits;
    std::uint8_t inBitCount;
    std::uint8_t inPastEndBits;

    // Bit writer: the first pending bit in bit 63; fewer than 8 bits wait between calls.
    std::uint64_t outBits;
    std::uint16_t outBitCount;

    // The decoder's line of produced bytes: byte d positions back is history[h - d].
    std::uint8_t history[HISTORY_SIZE];

    // The adaptive Huffman tree. child[n] of an internal node is its first child (the second is
    // child[n] + 1); of a leaf it is NODE_COUNT + symbol. parent[n] is twice the number of n's
    // parent node, the byte offset of its entries in these arrays (see ParentOf);
    // parent[NODE_COUNT + s] is that of the node holding the leaf of symbol s, and the entry
    // behind them is PARENT_SPARE. weight[NODE_COUNT] and the entries behind it are sentinels
    // above every real weight: the search for the end of a run of equal weights reads 8 at a time.
    std::uint16_t weight[NODE_COUNT + WEIGHT_PADDING];
    std::uint16_t child[NODE_COUNT];
    std::uint16_t parent[NODE_COUNT + SYMBOL_COUNT + 1];
    // By weight, the last node of the run of nodes of that weight, as the last exchange that
    // shortened the run left it; a hint that the search for a run's end checks before it trusts
    // it (any value below NODE_COUNT is safe).
    std::uint16_t runEnd[WEIGHT_LIMIT];
    // The decoder's code table, kept current with the tree while codeTableKept: by the next
    // TABLE_BITS bits b of a code, codeTable[b] holds the node those bits reach (a leaf's node,
    // or a node at depth TABLE_BITS) plus its depth times 1024, and codePath[b] the nodes from
    // the root's child down to it, then spare nodes. tablePlace[n] of a node at depth 1 to
    // TABLE_BITS is its depth times 256 plus the bits of its code, of every other node 0.
    bool codeTableKept;
    std::uint16_t codeTable[TABLE_SIZE];
    std::uint16_t codePath[TABLE_SIZE][TABLE_BITS];
    std::uint16_t tablePlace[NODE_COUNT + WEIGHT_PADDING];

    // The encoder's window and match trees.
    MatchTrees trees;
};

// The library's one codec; runs use it one at a time.
extern CodecState codec;

// The number of the parent node of entry n (a node, or NODE_COUNT + symbol for a leaf).
inline unsigned ParentOf(unsigned n) {
    return codec.parent[n] >> 1u;
}

// Prepares the window for a run: positions 0 to 4035 hold spaces, positions 4036 to 4095 and the
// mirror hold zeros, so that a run's output never depends on an earlier run.
void ResetWindow(std::uint8_t* window);
inline void ResetWindow() {
    ResetWindow(codec.trees.window);
}

// The lock that a run of the codec holds: the record exists once in the library.
std::mutex& CodecRunLock();

} // namespace lzh

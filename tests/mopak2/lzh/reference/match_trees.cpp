// Insertion into and removal from the match trees.
//
// Strings compare byte by byte as unsigned values; a node's lower subtree holds the strings
// below it, its higher subtree those at or above it. Links to NO_NODE land in entry 4096 of
// treeLower and treeParent, whose content nothing reads.
#include "match_trees.h"

#include <algorithm>

#include "codec_state.h"

namespace lzh_reference {
namespace {

// The link of p's parent that points at p now points at q.
void ReplaceInParent(std::uint16_t p, std::uint16_t q) {
    std::uint16_t up = codec.treeParent[p];
    if (codec.treeHigher[up] == p) {
        codec.treeHigher[up] = q;
    } else {
        codec.treeLower[up] = q;
    }
}

// r takes the place of p, which holds the same 60 bytes; p leaves the tree.
void TakeOverNode(std::uint16_t r, std::uint16_t p) {
    codec.treeParent[r] = codec.treeParent[p];
    codec.treeLower[r] = codec.treeLower[p];
    codec.treeHigher[r] = codec.treeHigher[p];
    codec.treeParent[codec.treeLower[p]] = r;
    codec.treeParent[codec.treeHigher[p]] = r;
    ReplaceInParent(p, r);
    codec.treeParent[p] = NO_NODE;
}

} // namespace

void ClearMatchTrees() {
    std::fill(codec.treeHigher + ANCHOR_BASE, codec.treeHigher + TREE_HIGHER_LINKS, NO_NODE);
    std::fill(codec.treeParent, codec.treeParent + WINDOW_SIZE, NO_NODE);
}

void InsertPosition(std::uint16_t r) {
    if (codec.CodecStatus != LZH_OK) return;
    const std::uint8_t* window = codec.window;
    bool higher = true;
    auto p = static_cast<std::uint16_t>(ANCHOR_BASE + window[r]);
    codec.treeLower[r] = codec.treeHigher[r] = NO_NODE;
    codec.matchLength = 0;
    for (;;) {
        std::uint16_t* link = higher ? &codec.treeHigher[p] : &codec.treeLower[p];
        if (*link == NO_NODE) {
            *link = r;
            codec.treeParent[r] = p;
            return;
        }
        p = *link;
        // Byte 0 is equal within a tree: i is the length of the common beginning.
        int i = 1;
        while (i < LOOKAHEAD && window[p + i] == window[r + i])
            ++i;
        higher = i == LOOKAHEAD || window[r + i] >= window[p + i];
        if (i > 2) {
            auto offset = static_cast<std::uint16_t>(((r - p) & WINDOW_MASK) - 1);
            if (i > codec.matchLength) {
                codec.matchOffset = offset;
                codec.matchLength = static_cast<std::uint16_t>(i);
                if (codec.matchLength >= LOOKAHEAD) {
                    TakeOverNode(r, p);
                    return;
                }
            }
            if (i == codec.matchLength && offset < codec.matchOffset) codec.matchOffset = offset;
        }
    }
}

void RemovePosition(std::uint16_t p) {
    if (codec.CodecStatus != LZH_OK) return;
    if (codec.treeParent[p] == NO_NODE) return;
    std::uint16_t q;
    if (codec.treeHigher[p] == NO_NODE) {
        q = codec.treeLower[p];
    } else if (codec.treeLower[p] == NO_NODE) {
        q = codec.treeHigher[p];
    } else {
        q = codec.treeLower[p];
        if (codec.treeHigher[q] != NO_NODE) {
            // The greatest string below p leaves its place and takes p's lower subtree.
            do
                q = codec.treeHigher[q];
            while (codec.treeHigher[q] != NO_NODE);
            codec.treeHigher[codec.treeParent[q]] = codec.treeLower[q];
            codec.treeParent[codec.treeLower[q]] = codec.treeParent[q];
            codec.treeLower[q] = codec.treeLower[p];
            codec.treeParent[codec.treeLower[p]] = q;
        }
        codec.treeHigher[q] = codec.treeHigher[p];
        codec.treeParent[codec.treeHigher[p]] = q;
    }
    codec.treeParent[q] = codec.treeParent[p];
    ReplaceInParent(p, q);
    codec.treeParent[p] = NO_NODE;
}

} // namespace lzh_reference

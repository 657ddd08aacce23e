// The adaptive Huffman model of the symbols (314: literal bytes and match lengths), run in lock
// step by the encoder and the decoder.
#pragma once

#include <cstdint>

namespace lzh_reference {

// Builds the initial tree: every symbol weighs 1, leaves at nodes 0 to 313 in symbol order.
void ResetModel();
// Counts one occurrence of symbol and restores the order of the weights; rebuilds the tree
// first when the root's weight has reached WEIGHT_LIMIT.
void CountSymbol(int symbol);
// Halves every leaf's weight (odd weights upwards) and builds the tree again.
void RebuildModel();
// Writes the code of symbol (the branches from the root to its leaf), then counts it.
void EncodeSymbol(int symbol);
// Reads one code, counts its symbol and gives it.
int DecodeSymbol();

} // namespace lzh_reference

// The adaptive Huffman model: its initial tree, its invariants under counting, the rebuild at the
// weight limit, and codes longer than 16 bits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lzh_test_support.h"
#include "mopak2.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/huffman_model.h"

namespace lzh_test {
namespace {

using lzh::codec;

int DepthOf(int symbol) {
    int depth = 0;
    for (unsigned k = lzh::ParentOf(symbol + lzh::NODE_COUNT); k != lzh::ROOT_NODE;
         k = lzh::ParentOf(k))
        ++depth;
    return depth;
}

int LeafWeightOf(int symbol) {
    return codec.weight[lzh::ParentOf(symbol + lzh::NODE_COUNT)];
}

// Checks every invariant of the tree; gives a description of the first one broken.
std::string BrokenInvariant() {
    if (codec.weight[lzh::NODE_COUNT] != 0xFFFF) return "sentinel";
    if (codec.child[0] < lzh::NODE_COUNT) return "node 0 is not a leaf";
    int leaves = 0;
    for (int n = 0; n < lzh::NODE_COUNT; ++n) {
        if (n + 1 < lzh::NODE_COUNT && codec.weight[n] > codec.weight[n + 1])
            return "weights decrease at " + std::to_string(n);
        int c = codec.child[n];
        if (c >= lzh::NODE_COUNT) {
            ++leaves;
            if (codec.parent[c] != 2 * n) return "leaf link of node " + std::to_string(n);
            continue;
        }
        if (c % 2 != 0 || c + 1 >= n) return "children of node " + std::to_string(n);
        if (codec.weight[n] != codec.weight[c] + codec.weight[c + 1])
            return "weight of node " + std::to_string(n);
        if (codec.parent[c] != 2 * n || codec.parent[c + 1] != 2 * n)
            return "parents of the children of node " + std::to_string(n);
    }
    if (leaves != lzh::SYMBOL_COUNT) return "leaf count";
    return "";
}

class HuffmanModel : public ::testing::Test {
  protected:
    void SetUp() override {
        codec = lzh::CodecState{};
        codec.CodecStatus = LZH_OK;
        lzh::ResetModel();
    }
};

TEST_F(HuffmanModel, InitialTreeGivesNineAndEightBitCodes) {
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_EQ(codec.weight[lzh::ROOT_NODE], 314);
    for (int s = 0; s < lzh::SYMBOL_COUNT; ++s) {
        EXPECT_EQ(DepthOf(s), s < 116 ? 9 : 8) << "symbol " << s;
        EXPECT_EQ(lzh::ParentOf(s + lzh::NODE_COUNT), static_cast<unsigned>(s));
    }
}

TEST_F(HuffmanModel, CountingKeepsTheInvariantsThroughRebuilds) {
    std::mt19937 random(7);
    std::geometric_distribution<int> skewed(0.05);
    for (int n = 0; n < 120000; ++n) {
        int symbol = n % 3 == 0 ? static_cast<int>(random() % 314) : skewed(random) % 314;
        lzh::CountSymbol(symbol);
        if (n % 997 == 0) {
            ASSERT_EQ(BrokenInvariant(), "") << "after count " << n;
        }
    }
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_LE(codec.weight[lzh::ROOT_NODE], 0x8000);
}

// Checks the decoder's code table and the places of the nodes in it against walks down the
// tree; gives a description of the first entry that differs.
std::string WrongTableEntry() {
    std::vector<int> places(lzh::NODE_COUNT, 0);
    for (int b = 0; b < lzh::TABLE_SIZE; ++b) {
        int node = lzh::ROOT_NODE;
        int depth = 0;
        do {
            node = codec.child[node] + ((b >> (lzh::TABLE_BITS - 1 - depth)) & 1);
            if (codec.codePath[b][depth] != node)
                return "path of entry " + std::to_string(b) + " at depth " + std::to_string(depth);
            ++depth;
            places[node] = depth << 8 | b >> (lzh::TABLE_BITS - depth);
        } while (depth < lzh::TABLE_BITS && codec.child[node] < lzh::NODE_COUNT);
        if (codec.codeTable[b] != (node | depth << 10)) return "entry " + std::to_string(b);
        for (int i = depth; i < lzh::TABLE_BITS; ++i)
            if (codec.codePath[b][i] != lzh::SPARE_NODE + i)
                return "spare node of entry " + std::to_string(b) + " at " + std::to_string(i);
    }
    for (int n = 0; n < lzh::NODE_COUNT; ++n)
        if (codec.tablePlace[n] != places[n]) return "place of node " + std::to_string(n);
    return "";
}

TEST_F(HuffmanModel, TheCodeTableFollowsTheTreeThroughExchangesAndRebuilds) {
    lzh::KeepCodeTable();
    ASSERT_EQ(WrongTableEntry(), "");
    // The favourite symbols change now and then, so that whole subtrees near the root move.
    std::mt19937 random(11);
    std::geometric_distribution<int> skewed(0.1);
    int rebuilds = 0;
    for (int n = 0; n < 150000; ++n) {
        int favourites = (n / 20000) * 37;
        int symbol =
            n % 4 == 0 ? static_cast<int>(random() % 314) : (favourites + skewed(random)) % 314;
        if (codec.weight[lzh::ROOT_NODE] == lzh::WEIGHT_LIMIT) ++rebuilds;
        lzh::CountSymbol(symbol);
        if (n % 499 == 0) {
            ASSERT_EQ(WrongTableEntry(), "") << "after count " << n;
        }
    }
    EXPECT_EQ(WrongTableEntry(), "");
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_GE(rebuilds, 3);
    // A new run forgets the table until the decoder asks for it again.
    lzh::ResetModel();
    EXPECT_FALSE(codec.codeTableKept);
}

TEST_F(HuffmanModel, RebuildsAtThe32455thCountHalvingWeightsUpwards) {
    // Symbols 1, 2 and 3 weigh 2, 3 and 4; symbol 0 stays 1; symbol 4 takes the other counts.
    int counts = 0;
    for (int s = 1; s <= 3; ++s)
        for (int i = 0; i < s; ++i, ++counts)
            lzh::CountSymbol(s);
    while (counts < 32454) {
        lzh::CountSymbol(4);
        ++counts;
        if (counts < 32454) {
            ASSERT_LT(codec.weight[lzh::ROOT_NODE], 0x8000);
        }
    }
    ASSERT_EQ(codec.weight[lzh::ROOT_NODE], 0x8000);
    EXPECT_EQ(LeafWeightOf(4), 1 + 32448);
    EXPECT_EQ(BrokenInvariant(), "");

    lzh::CountSymbol(300); // the 32455th count: rebuild first, then count
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_EQ(LeafWeightOf(0), 1);
    EXPECT_EQ(LeafWeightOf(1), 1);
    EXPECT_EQ(LeafWeightOf(2), 2);
    EXPECT_EQ(LeafWeightOf(3), 2);
    EXPECT_EQ(LeafWeightOf(4), (32449 + 1) / 2);
    EXPECT_EQ(LeafWeightOf(300), 2);
    // 308 other leaves of 1; symbols 0 to 4; symbol 300 counted once.
    EXPECT_EQ(codec.weight[lzh::ROOT_NODE], 308 + 1 + 1 + 2 + 2 + 16225 + 2);
}

TEST_F(HuffmanModel, RebuildPutsANewNodeBehindEqualWeights) {
    // All leaves weigh 1: each new pair of weight 2 goes behind the nodes of weight 2 built
    // before it, which gives back exactly the initial tree.
    lzh::CodecState initial = codec;
    lzh::RebuildModel();
    EXPECT_EQ(BrokenInvariant(), "");
    for (int n = 0; n < lzh::NODE_COUNT; ++n) {
        ASSERT_EQ(codec.weight[n], initial.weight[n]) << "node " << n;
        ASSERT_EQ(codec.child[n], initial.child[n]) << "node " << n;
    }
    for (int n = 0; n < lzh::NODE_COUNT + lzh::SYMBOL_COUNT; ++n)
        ASSERT_EQ(codec.parent[n], initial.parent[n]) << "link " << n;
}

// Counts that make the tree very uneven: nine symbols whose weights grow like a Fibonacci
// series above the 305 symbols of weight 1, so that those hang 9 levels deeper than usual.
std::vector<int> UnevenSymbols() {
    const int weights[] = {320, 330, 660, 1000, 1670, 2680, 4360, 7050, 11420};
    std::vector<int> symbols;
    for (int k = 0; k < 9; ++k)
        for (int i = 1; i < weights[k]; ++i)
            symbols.push_back(100 + k);
    return symbols;
}

TEST_F(HuffmanModel, UnevenCountsGiveCodesLongerThan16Bits) {
    for (int s : UnevenSymbols())
        lzh::CountSymbol(s);
    int deepest = 0;
    for (int s = 0; s < lzh::SYMBOL_COUNT; ++s)
        deepest = std::max(deepest, DepthOf(s));
    EXPECT_GT(deepest, 16);
}

class LongCodes : public TempDirTest {};

TEST_F(LongCodes, ALongCodeIsWrittenAndReadWhole) {
    // After the uneven counts, literals of the rarest symbols have codes above 16 bits; a
    // stream of them decodes back through the same model.
    std::vector<Token> tokens;
    for (int s : UnevenSymbols())
        tokens.push_back(Literal(s));
    for (int s = 0; s < 20; ++s)
        tokens.push_back(Literal(s));
    tokens.push_back(Match(3, 0));
    tokens.push_back(Literal(1));
    Bytes stream = StreamOf(static_cast<std::int32_t>(tokens.size() + 2), tokens);
    // The codes of symbols 0-19 are as long as the model's deepest leaves at that point.
    codec = lzh::CodecState{};
    codec.CodecStatus = LZH_OK;
    lzh::ResetModel();
    for (int s : UnevenSymbols())
        lzh::CountSymbol(s);
    EXPECT_GT(DepthOf(0), 16);
    EXPECT_EQ(TokensOf(stream), tokens);
}

} // namespace
} // namespace lzh_test

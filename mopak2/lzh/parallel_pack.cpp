// Packing on several threads: search threads that own the trees of some first bytes, and the
// caller's thread, which reads the source and codes the tokens.
//
// Byte j of the source stands at window position (START_POSITION + j) mod 4096, position j for
// short. The encoder, whatever tokens it chooses, puts the positions into the trees in this
// order: the 60 spaces before the data (4035 down to 3976), then position 0, then for each
// position k from 1 on, the position that byte k + 59 is to replace leaves its tree, byte k + 59
// takes its place in the window (while the source lasts), and position k goes in. A position
// goes into the tree of its first byte and leaves it from there, so a thread that owns some
// trees and keeps its own window can do all of their work alone, in the same order, and find
// the same match for every position of them. The coder needs the match of a token's first
// position only; the searchers find one for every position they own, since the tokens are not
// chosen yet.
//
// What the threads share: the source's bytes in a ring of INPUT_RING bytes, which the caller's
// thread fills; per searcher, the matches of its positions in an array of RESULTS entries by
// position; and counters, each in a cache line of its own: how far the source has been read,
// how far each searcher and the coder have come. A searcher runs at most RESULTS positions
// ahead of the coder; the ring is filled only over bytes that the coder and every searcher are
// done with.
#include "mopak2/lzh/parallel_pack.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include "mopak2.h"
#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/huffman_model.h"
#include "mopak2/lzh/match_trees.h"
#include "mopak2/lzh/offset_code.h"

namespace lzh {
namespace {

constexpr std::int32_t READ_PIECE = 1 << 16; // the most one read of the source asks for
// Positions between two reports of a searcher's progress, and of the coder's.
constexpr std::uint64_t SEARCHER_REPORT = 256;
constexpr std::uint64_t CODER_REPORT = 4096;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until ready() gives true (then true) or stop is set (then false): spins a little, then
// yields, then sleeps 50 microseconds at a time.
template <typename Ready> bool WaitFor(Ready ready, const std::atomic<bool>& stop) {
    for (unsigned round = 0;; ++round) {
        if (ready()) return true;
        if (stop.load(std::memory_order_acquire)) return false;
        if (round < 256)
            Pause();
        else if (round < 512)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

struct alignas(64) Counter {
    std::atomic<std::uint64_t> value{0};
};

// What the threads of one run share.
struct Shared {
    explicit Shared(const PackRings& rings)
        : ring(rings.input), results(rings.results), input(new std::uint8_t[ring]) {}
    const std::uint64_t ring;    // source bytes held at once
    const std::uint64_t results; // matches a searcher keeps, its most lead over the coder
    const std::unique_ptr<std::uint8_t[]> input; // byte j of the source at j mod ring
    std::array<std::uint8_t, 256> owner{}; // the searcher of each tree
    // Twice the number of source bytes read, plus 1 once the source has ended.
    Counter readState;
    Counter coded; // positions the coder is done with
    alignas(64) std::atomic<bool> stop{false};
    Counter done[MAX_SEARCH_THREADS]; // positions each searcher is done with
};

// One searcher's trees and window, and the matches of its positions: entry k & RESULT_MASK
// holds the match of position k as length * 65536 + offset.
struct Searcher {
    explicit Searcher(std::uint64_t count) : results(new std::uint32_t[count]) {}
    // Zeros, as the codec's own record starts: the search reads the bytes behind the window's
    // mirror, and takes the positions in recentByPrefix for positions of the window.
    MatchTrees trees{};
    const std::unique_ptr<std::uint32_t[]> results;
};

class Search {
  public:
    Search(Shared& shared, Searcher& searcher, unsigned id)
        : s_(shared), t_(searcher.trees), results_(searcher.results.get()),
          inputMask_(shared.ring - 1), resultMask_(shared.results - 1), resultBound_(shared.results),
          id_(id) {
        for (int c = 0; c < 256; ++c)
            own_[c] = shared.owner[c] == id;
    }

    void Run() {
        MatchTrees& t = t_;
        ClearMatchTrees(t);
        ResetWindow(t.window);
        int first = 0;
        while (first < LOOKAHEAD) {
            const int have = Have(first);
            if (have < 0) return;
            if (have == 0) break;
            t.window[START_POSITION + first] = s_.input[first & inputMask_];
            ++first;
        }
        if (first == 0) {
            Report(0);
            return;
        }
        if (own_[FILL_BYTE]) {
            for (int i = 1; i <= LOOKAHEAD; ++i)
                InsertPositionOnly(t, static_cast<std::uint16_t>(START_POSITION - i));
        }
        ForgetChainEnds(t);
        // Two positions of different trees go in together, so that the processor follows the
        // two descents at once: a position waits (pending) for the next one this thread owns.
        // Meanwhile the positions between leave their trees and their bytes come in, as the
        // encoder's pairs do it: that changes nothing for the waiting position (the new bytes
        // lie beyond its 60), unless a position leaves the waiting one's tree, which is put in
        // first then.
        const std::uint8_t* const input = s_.input.get();
        std::uint8_t* const window = t.window;
        std::uint32_t* const results = results_;
        const std::uint64_t inputMask = inputMask_;
        const std::uint64_t resultMask = resultMask_;
        unsigned pending = NO_NODE;
        std::uint64_t pendingAt = 0;
        const auto putPending = [&t, results, resultMask](unsigned& position, std::uint64_t at) {
            if (position == NO_NODE) return;
            const Match m = InsertPosition(t, static_cast<std::uint16_t>(position));
            results[at & resultMask] = static_cast<std::uint32_t>(m.length) << 16 | m.offset;
            position = NO_NODE;
        };
        std::uint64_t k = 0;
        std::uint64_t available = readState_ / 2; // bytes known to be in the ring
        for (;;) {
            if (k > 0) {
                // The position byte k + 59 replaces leaves its tree; the byte takes its place.
                const auto e = static_cast<std::uint16_t>((k - 1) & WINDOW_MASK);
                const std::uint8_t old = window[e];
                if (own_[old]) {
                    if (pending != NO_NODE && window[pending] == old) putPending(pending, pendingAt);
                    RemovePosition(t, e);
                }
                const std::uint64_t j = k + LOOKAHEAD - 1;
                if (j >= available) [[unlikely]] {
                    putPending(pending, pendingAt);
                    Report(k);
                    if (Have(j) < 0) return;
                    available = readState_ / 2;
                }
                if (j < available) [[likely]] {
                    const std::uint8_t byte = input[j & inputMask];
                    window[e] = byte;
                    if (e < MIRROR_SIZE) window[e + WINDOW_SIZE] = byte;
                } else if (k >= available) {
                    break;
                }
            }
            const auto r = static_cast<unsigned>((START_POSITION + k) & WINDOW_MASK);
            const std::uint8_t c = window[r];
            if (own_[c]) {
                if (k >= resultBound_) [[unlikely]] {
                    putPending(pending, pendingAt);
                    Report(k);
                    if (!WaitForRoom(k)) return;
                }
                if (pending == NO_NODE) {
                    pending = r;
                    pendingAt = k;
                } else if (window[pending] != c) {
                    const Match m = InsertBothOfPair(t, static_cast<std::uint16_t>(pending),
                                                     static_cast<std::uint16_t>(r));
                    results[pendingAt & resultMask] =
                        static_cast<std::uint32_t>(t.matchLength) << 16 | t.matchOffset;
                    results[k & resultMask] = static_cast<std::uint32_t>(m.length) << 16 | m.offset;
                    pending = NO_NODE;
                } else {
                    putPending(pending, pendingAt);
                    pending = r;
                    pendingAt = k;
                }
            }
            ++k;
            if ((k & (SEARCHER_REPORT - 1)) == 0) [[unlikely]] {
                putPending(pending, pendingAt);
                Report(k);
            }
        }
        putPending(pending, pendingAt);
        Report(k);
    }

  private:
    // Waits until the coder leaves room for the match of position k; false when the run stops
    // first.
    [[gnu::noinline]] bool WaitForRoom(std::uint64_t k) {
        return WaitFor(
            [this, k] {
                resultBound_ = s_.coded.value.load(std::memory_order_acquire) + s_.results;
                return k < resultBound_;
            },
            s_.stop);
    }

    // Whether byte j of the source is there (1) or the source ended before it (0); -1 when the
    // run stops first.
    [[gnu::noinline]] int Have(std::uint64_t j) {
        if (j < readState_ / 2) return 1;
        if ((readState_ & 1) != 0) return 0;
        readState_ = s_.readState.value.load(std::memory_order_acquire);
        if (j >= readState_ / 2 && (readState_ & 1) == 0) {
            Report(reported_);
            const bool known = WaitFor(
                [this, j] {
                    readState_ = s_.readState.value.load(std::memory_order_acquire);
                    return j < readState_ / 2 || (readState_ & 1) != 0;
                },
                s_.stop);
            if (!known) return -1;
        }
        return j < readState_ / 2 ? 1 : 0;
    }

    // Tells that positions 0 to k - 1 are done.
    void Report(std::uint64_t k) {
        reported_ = k;
        s_.done[id_].value.store(k, std::memory_order_release);
    }

    Shared& s_;
    MatchTrees& t_;
    std::uint32_t* results_;
    const std::uint64_t inputMask_;
    const std::uint64_t resultMask_;
    std::uint64_t resultBound_;
    unsigned id_;
    bool own_[256];
    std::uint64_t readState_ = 0;
    std::uint64_t reported_ = 0;
};

// Shares the trees out: each first byte, the most frequent first, goes to the searcher with the
// fewest positions so far.
void ShareTrees(Shared& shared, unsigned searchers, std::uint64_t sampled) {
    std::array<std::uint64_t, 256> count{};
    for (std::uint64_t j = 0; j < sampled; ++j)
        ++count[shared.input[j]];
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return count[a] > count[b]; });
    std::array<std::uint64_t, MAX_SEARCH_THREADS> load{};
    for (int c : order) {
        unsigned least = 0;
        for (unsigned i = 1; i < searchers; ++i)
            if (load[i] < load[least]) least = i;
        shared.owner[c] = static_cast<std::uint8_t>(least);
        // A byte not seen yet still counts a little, so that such bytes are spread too.
        load[least] += count[c] + 1;
    }
}

// Takes the blocks of the codec's byte writer to the target.
class TargetSink final : public BlockSink {
  public:
    explicit TargetSink(PackTarget& target) : target_(target) {}
    std::int32_t Put(const std::uint8_t* bytes, std::int32_t count) override {
        return target_.Write(bytes, count);
    }

  private:
    PackTarget& target_;
};

// The caller's side of a run: reads the source into the ring and codes the tokens.
class Coder {
  public:
    Coder(Shared& shared, PackSource& source, std::vector<std::unique_ptr<Searcher>>& searchers)
        : s_(shared), source_(source), searchers_(searchers) {}

    // Reads the source into the ring, as far as the bytes that every thread is done with leave
    // room, up to limit bytes in all. False when a read failed.
    bool Fill(std::uint64_t limit) {
        if (ended_) return true;
        // A searcher done with positions 0 to d - 1 reads no byte below d any more (it has
        // taken those up to d + 58 into its window, when d is 1 or more), the coder none below
        // its position.
        std::uint64_t free = coded_;
        for (unsigned i = 0; i < searchers_.size(); ++i)
            free = std::min(free, s_.done[i].value.load(std::memory_order_acquire));
        const std::uint64_t end = std::min(free + s_.ring, limit);
        while (read_ < end) {
            const std::uint64_t place = read_ & (s_.ring - 1);
            const auto count = static_cast<std::int32_t>(
                std::min({end - read_, s_.ring - place, std::uint64_t{READ_PIECE}}));
            const std::int32_t got = source_.Read(s_.input.get() + place, count);
            if (got < 0) return false;
            if (got == 0) {
                ended_ = true;
                break;
            }
            read_ += static_cast<std::uint64_t>(got);
        }
        s_.readState.value.store(2 * read_ + (ended_ ? 1 : 0), std::memory_order_release);
        return true;
    }

    std::uint64_t Read() const { return read_; }
    bool Ended() const { return ended_; }

    // Codes every position's token; false when a read failed or the run was stopped.
    bool Code() {
        std::uint64_t known[MAX_SEARCH_THREADS] = {};
        std::uint64_t k = 0;
        std::uint64_t nextReport = CODER_REPORT;
        for (;;) {
            if (k >= read_) {
                if (!ended_ && !WaitFor(
                                   [&] {
                                       Report(k);
                                       return Fill(k + s_.ring) && (k < read_ || ended_);
                                   },
                                   s_.stop))
                    return false;
                if (k >= read_) return true; // the source has ended
            }
            const std::uint8_t byte = s_.input[k & (s_.ring - 1)];
            const unsigned w = s_.owner[byte];
            if (k >= known[w]) {
                known[w] = s_.done[w].value.load(std::memory_order_acquire);
                if (k >= known[w]) {
                    Report(k);
                    bool failed = false;
                    const bool found = WaitFor(
                        [&] {
                            // The searcher may be waiting for the source.
                            if (!Fill(k + s_.ring)) {
                                failed = true;
                                return true;
                            }
                            known[w] = s_.done[w].value.load(std::memory_order_acquire);
                            return k < known[w];
                        },
                        s_.stop);
                    if (!found || failed) return false;
                }
            }
            const std::uint32_t match = searchers_[w]->results[k & (s_.results - 1)];
            std::uint64_t length = match >> 16;
            // Near the source's end a match is cut to the bytes left (the searcher knew
            // whether byte k + 59 exists before it found this match).
            if (ended_) length = std::min(length, read_ - k);
            if (length >= MIN_MATCH) {
                EncodeSymbol(static_cast<int>(length) + MATCH_SYMBOL_BASE);
                EncodeOffset(static_cast<std::uint16_t>(match & 0xFFFF));
                k += length;
            } else {
                EncodeSymbol(byte);
                k += 1;
            }
            if (codec.CodecStatus != LZH_OK) return true;
            if (k >= nextReport) {
                nextReport = k + CODER_REPORT;
                Report(k);
                if (!Fill(k + s_.ring)) return false;
            }
        }
    }

  private:
    void Report(std::uint64_t k) {
        coded_ = k;
        s_.coded.value.store(k, std::memory_order_release);
    }

    Shared& s_;
    PackSource& source_;
    std::vector<std::unique_ptr<Searcher>>& searchers_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    std::uint64_t coded_ = 0;
};

// Stops and joins the searchers however the run ends.
class Crew {
  public:
    explicit Crew(Shared& shared) : shared_(shared) {}
    ~Crew() {
        shared_.stop.store(true, std::memory_order_release);
        for (std::thread& thread : threads_)
            thread.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    void Start(Searcher& searcher, unsigned id) {
        threads_.emplace_back([this, &searcher, id] { Search(shared_, searcher, id).Run(); });
    }

  private:
    Shared& shared_;
    std::vector<std::thread> threads_;
};

} // namespace

std::int32_t PackParallel(std::int32_t size, PackSource& source, PackTarget& target,
                          unsigned searchThreads, PackRings rings) {
    const unsigned searchers = std::clamp(searchThreads, 1u, MAX_SEARCH_THREADS);
    rings.results = std::bit_ceil(std::max<std::uint64_t>(rings.results, SEARCHER_REPORT));
    rings.input = std::bit_ceil(std::max({rings.input, 2 * rings.results, std::uint64_t{4096}}));
    auto shared = std::make_unique<Shared>(rings);
    std::vector<std::unique_ptr<Searcher>> searcherState;
    for (unsigned i = 0; i < searchers; ++i)
        searcherState.push_back(std::make_unique<Searcher>(rings.results));
    std::vector<std::uint8_t> outputBlock(IO_BUFFER_SIZE);
    TargetSink sink(target);

    std::lock_guard guard(CodecRunLock());
    codec.CodecStatus = LZH_OK;
    codec.sink = &sink;
    codec.outputBuffer = outputBlock.data();
    codec.outputPos = 0;
    codec.outBits = 0;
    codec.outBitCount = 0;
    struct Release {
        ~Release() {
            codec.sink = nullptr;
            codec.outputBuffer = nullptr;
        }
    } release;

    auto header = static_cast<std::uint32_t>(size);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>(header >> (8 * i)));
    if (size != 0 && codec.CodecStatus == LZH_OK) {
        ResetModel();
        Coder coder(*shared, source, searcherState);
        // The first bytes share the trees out among the searchers.
        if (!coder.Fill(std::min(rings.input, std::uint64_t{1} << 20))) {
            codec.CodecStatus = LZH_READ_FAILED;
        } else {
            ShareTrees(*shared, searchers, coder.Read());
            bool coded = false;
            {
                Crew crew(*shared);
                for (unsigned i = 0; i < searchers; ++i)
                    crew.Start(*searcherState[i], i);
                coded = coder.Code();
            }
            if (!coded && codec.CodecStatus == LZH_OK) codec.CodecStatus = LZH_READ_FAILED;
        }
        FlushBits();
    }
    if (codec.outputPos > 0 && codec.CodecStatus == LZH_OK) FlushOutput();
    return codec.CodecStatus;
}

std::vector<std::uint8_t> PackBufferParallel(const std::uint8_t* data, std::size_t size,
                                             unsigned searchThreads, const PackRings& rings) {
    class Memory final : public PackSource, public PackTarget {
      public:
        Memory(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
        std::int32_t Read(std::uint8_t* bytes, std::int32_t count) override {
            const std::size_t n = std::min(left_, static_cast<std::size_t>(count));
            std::copy(data_, data_ + n, bytes);
            data_ += n;
            left_ -= n;
            return static_cast<std::int32_t>(n);
        }
        std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
            packed.insert(packed.end(), bytes, bytes + count);
            return count;
        }
        std::vector<std::uint8_t> packed;

      private:
        const std::uint8_t* data_;
        std::size_t left_;
    } memory(data, size);
    PackParallel(static_cast<std::int32_t>(size), memory, memory, searchThreads, rings);
    return std::move(memory.packed);
}

} // namespace lzh

// Packing on several threads: search threads that own the trees of some first bytes, and the
// caller's thread, which reads the source, codes the tokens and owns some trees too.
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
// What the threads share (sizes in PackRings): the source's bytes in a ring, which the caller's
// thread fills; per searcher, the matches of its positions in an array by position; and
// counters, each in a cache line of its own: how far the source has been read, how far each
// searcher and the coder have come. A searcher runs at most the array's length ahead of the
// coder; the ring is filled only over bytes that the coder and every searcher are done with.
// The caller's thread is a searcher too (the last one), of a smaller share.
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
#include "mopak2/lzh/parallel_trees.h"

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
// yields (for some milliseconds: a searcher reports every 256 positions, a few microseconds
// apart, and a thread that slept as soon would wake late), then sleeps 50 microseconds at a
// time.
template <typename Ready> bool WaitFor(Ready ready, const std::atomic<bool>& stop) {
    for (unsigned round = 0;; ++round) {
        if (ready()) return true;
        if (stop.load(std::memory_order_acquire)) return false;
        if (round < 64)
            Pause();
        else if (round < 20000)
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
    std::array<std::uint8_t, 256> owner{};       // the searcher of each tree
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

// Why Search::Advance came back.
enum class Halt {
    Limit, // the position asked for is done
    Input, // the next step needs a byte that has not been read yet
    Room,  // the next match has no room before the coder takes more
    End,   // every position is done
};

class Search {
  public:
    Search(Shared& shared, Searcher& searcher, unsigned id)
        : s_(shared), t_(searcher.trees), results_(searcher.results.get()),
          inputMask_(shared.ring - 1), resultMask_(shared.results - 1),
          resultBound_(shared.results), id_(id) {
        for (int c = 0; c < 256; ++c)
            own_[c] = shared.owner[c] == id;
    }

    // A search thread's whole work: every position, waiting for the source and for room.
    void Run() {
        if (!WaitFor([this] { return Begin(); }, s_.stop)) return;
        for (;;) {
            const Halt halt = Advance(~std::uint64_t{0});
            if (halt == Halt::End) return;
            const bool goesOn =
                halt == Halt::Input
                    ? WaitFor(
                          [this] {
                              readState_ = s_.readState.value.load(std::memory_order_acquire);
                              return k_ + LOOKAHEAD - 1 < readState_ / 2 || (readState_ & 1) != 0;
                          },
                          s_.stop)
                    : WaitFor(
                          [this] {
                              resultBound_ =
                                  s_.coded.value.load(std::memory_order_acquire) + s_.results;
                              return k_ < resultBound_;
                          },
                          s_.stop);
            if (!goesOn) return;
        }
    }

    // The first bytes into the window and the spaces before them into their tree, once the
    // first 60 bytes of the source (or all of a shorter one) have been read; false before.
    bool Begin() {
        readState_ = s_.readState.value.load(std::memory_order_acquire);
        const std::uint64_t available = readState_ / 2;
        if (available < LOOKAHEAD && (readState_ & 1) == 0) return false;
        MatchTrees& t = t_;
        ClearMatchTrees(t);
        ResetWindow(t.window);
        const std::uint64_t first = std::min<std::uint64_t>(available, LOOKAHEAD);
        for (std::uint64_t i = 0; i < first; ++i)
            t.window[START_POSITION + i] = s_.input[i & inputMask_];
        if (first > 0 && own_[FILL_BYTE]) {
            for (int i = 1; i <= LOOKAHEAD; ++i)
                InsertPositionOnly(t, static_cast<std::uint16_t>(START_POSITION - i));
        }
        ForgetChainEnds(t);
        return true;
    }

    // Goes on through the positions until position limit - 1 is done, or the next step has to
    // wait (it tells for what). Two positions of different trees go in together, so that the
    // processor follows the two descents at once: a position waits (pending) for the next one
    // this thread owns. Meanwhile the positions between leave their trees and their bytes come
    // in, as the encoder's pairs do it: that changes nothing for the waiting position (the new
    // bytes lie beyond its 60), unless a position leaves the waiting one's tree, which is put in
    // first then.
    Halt Advance(std::uint64_t limit) {
        MatchTrees& t = t_;
        const std::uint8_t* const input = s_.input.get();
        std::uint8_t* const window = t.window;
        const std::uint64_t inputMask = inputMask_;
        std::uint64_t k = k_;
        std::uint64_t available = readState_ / 2; // bytes known to be in the ring
        Halt halt = Halt::Limit;
        while (k < limit) {
            if (k > 0) {
                // The position byte k + 59 replaces leaves its tree; the byte takes its place.
                // A step is done whole or not at all.
                const std::uint64_t j = k + LOOKAHEAD - 1;
                if (j >= available) [[unlikely]] {
                    readState_ = s_.readState.value.load(std::memory_order_acquire);
                    available = readState_ / 2;
                    if (j >= available && (readState_ & 1) == 0) {
                        halt = Halt::Input;
                        break;
                    }
                    if (k >= available) {
                        halt = Halt::End;
                        break;
                    }
                }
                const auto r = static_cast<unsigned>((START_POSITION + k) & WINDOW_MASK);
                if (own_[window[r]] && k >= resultBound_) [[unlikely]] {
                    resultBound_ = s_.coded.value.load(std::memory_order_acquire) + s_.results;
                    if (k >= resultBound_) {
                        halt = Halt::Room;
                        break;
                    }
                }
                const auto e = static_cast<std::uint16_t>((k - 1) & WINDOW_MASK);
                const std::uint8_t old = window[e];
                if (own_[old]) {
                    if (pending_ != NO_NODE && window[pending_] == old) PutPending();
                    RemovePosition(t, e);
                }
                if (j < available) [[likely]] {
                    const std::uint8_t byte = input[j & inputMask];
                    window[e] = byte;
                    if (e < MIRROR_SIZE) window[e + WINDOW_SIZE] = byte;
                }
            } else if (available == 0) {
                halt = Halt::End; // an empty source
                break;
            }
            const auto r = static_cast<unsigned>((START_POSITION + k) & WINDOW_MASK);
            if (own_[window[r]]) Put(k, r); // position 0 has room: there are 256 or more

            ++k;
            if ((k & (SEARCHER_REPORT - 1)) == 0) [[unlikely]] {
                PutPending();
                Report(k);
            }
        }
        k_ = k;
        PutPending();
        Report(k);
        return halt;
    }

    // Positions 0 to Done() - 1 are done.
    std::uint64_t Done() const { return k_; }

  private:
    // Position k (window position r) goes in, or waits for the next of another tree.
    void Put(std::uint64_t k, unsigned r) {
        MatchTrees& t = t_;
        if (pending_ == NO_NODE) {
            pending_ = r;
            pendingAt_ = k;
        } else if (t.window[pending_] != t.window[r]) {
            const Match m = InsertBothOfPair(t, static_cast<std::uint16_t>(pending_),
                                             static_cast<std::uint16_t>(r));
            results_[pendingAt_ & resultMask_] =
                static_cast<std::uint32_t>(t.matchLength) << 16 | t.matchOffset;
            results_[k & resultMask_] = static_cast<std::uint32_t>(m.length) << 16 | m.offset;
            pending_ = NO_NODE;
        } else {
            PutPending();
            pending_ = r;
            pendingAt_ = k;
        }
    }

    void PutPending() {
        if (pending_ == NO_NODE) return;
        const Match m = InsertPosition(t_, static_cast<std::uint16_t>(pending_));
        results_[pendingAt_ & resultMask_] = static_cast<std::uint32_t>(m.length) << 16 | m.offset;
        pending_ = NO_NODE;
    }

    // Tells that positions 0 to k - 1 are done.
    void Report(std::uint64_t k) { s_.done[id_].value.store(k, std::memory_order_release); }

    Shared& s_;
    MatchTrees& t_;
    std::uint32_t* results_;
    const std::uint64_t inputMask_;
    const std::uint64_t resultMask_;
    std::uint64_t resultBound_; // positions below have room for their matches
    unsigned id_;
    bool own_[256];
    std::uint64_t readState_ = 0;
    std::uint64_t k_ = 0;        // the next position
    unsigned pending_ = NO_NODE; // a position waiting to go in, of step pendingAt_
    std::uint64_t pendingAt_ = 0;
};

// Shares the trees out: each first byte, the most frequent first, goes to the searcher with the
// fewest positions so far.
// The coder's own searcher has the last number; its load starts with the coding, a share of
// the search's work that grows with the bytes' entropy: for the corpus's text the coder was busy
// for 37 ms while the searchers were for 205 ms; for random bytes it codes a literal for every
// byte, and was busy for 60 ms against the searchers' 115 ms.
//
// The logarithm is worked out here, to 2e-6, rather than taken from the maths library: this is
// the only call of it in the programs that link the packer, and loading that library made the
// start of every mopak2 run 0.1 ms (a sixth) slower.
// For x of 2^-1021 and above (no subnormal: x is a share of at most 2^20 counts).
double Log2(double x) {
    // x = m * 2^exponent, m in [0.5, 1), from the fields of the number.
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
    const double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) |
                                           (std::uint64_t{1022} << 52));
    // ln m = 2 atanh(t) with t = (m - 1) / (m + 1), in [-1/3, 0).
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    const double ln = 2.0 * t * (1.0 + t2 * (1.0 / 3 + t2 * (1.0 / 5 + t2 * (1.0 / 7 + t2 / 9))));
    return exponent + ln * 1.4426950408889634; // 1 / ln 2
}

double CodingShare(const std::array<std::uint64_t, 256>& count, std::uint64_t sampled) {
    double entropy = 0.0;
    for (std::uint64_t n : count) {
        if (n == 0) continue;
        const double p = static_cast<double>(n) / static_cast<double>(sampled);
        entropy -= p * Log2(p);
    }
    const double incompressible = std::clamp((entropy - 5.0) / 3.0, 0.0, 1.0);
    return 0.18 + (0.5 - 0.18) * incompressible;
}

void ShareTrees(Shared& shared, unsigned searchers, std::uint64_t sampled) {
    std::array<std::uint64_t, 256> count{};
    for (std::uint64_t j = 0; j < sampled; ++j)
        ++count[shared.input[j]];
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    std::array<double, MAX_SEARCH_THREADS> load{};
    if (sampled > 0)
        load[searchers - 1] = CodingShare(count, sampled) * static_cast<double>(sampled);
    for (int c : order) {
        unsigned least = 0;
        for (unsigned i = 1; i < searchers; ++i)
            if (load[i] < load[least]) least = i;
        shared.owner[c] = static_cast<std::uint8_t>(least);
        // A byte not seen yet still counts a little, so that such bytes are spread too.
        load[least] += static_cast<double>(count[c]) + 1.0;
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

    // The coder's own searcher (the trees of the last number), which it brings along itself.
    void Take(Search& own) { own_ = &own; }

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
        if (!WaitFor([&] { return own_->Begin(); }, s_.stop)) return false;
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
            // The own searcher keeps ahead of the coder: its matches are there when asked for,
            // and it never holds back the reading of the source.
            if (k >= ownDone_ && !BringOwn(k)) return false;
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

    // Brings the own searcher past position k, up to OWN_AHEAD positions further, or to the
    // source's end; false when a read failed or the run was stopped.
    bool BringOwn(std::uint64_t k) {
        constexpr std::uint64_t OWN_AHEAD = 1024;
        Report(k);
        while (ownDone_ <= k) {
            const Halt halt = own_->Advance(k + OWN_AHEAD);
            ownDone_ = halt == Halt::End ? ~std::uint64_t{0} : own_->Done();
            if (halt == Halt::Input) {
                // The source is read on as far as every searcher leaves room; a searcher far
                // behind is waited for.
                const std::uint64_t before = read_;
                bool failed = false;
                const bool read = WaitFor(
                    [&] {
                        if (!Fill(k + s_.ring)) {
                            failed = true;
                            return true;
                        }
                        return read_ > before || ended_;
                    },
                    s_.stop);
                if (!read || failed) return false;
            }
            // Halt::Room: the coder's report above has made room by now.
        }
        return true;
    }

    Shared& s_;
    PackSource& source_;
    std::vector<std::unique_ptr<Searcher>>& searchers_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    std::uint64_t coded_ = 0;
    Search* own_ = nullptr;
    std::uint64_t ownDone_ = 0; // the own searcher's positions done, as it last told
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
    // The search threads, and the coder's own searcher.
    const unsigned searchers = std::clamp(searchThreads, 1u, MAX_SEARCH_THREADS - 1) + 1;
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
                Search own(*shared, *searcherState[searchers - 1], searchers - 1);
                coder.Take(own);
                Crew crew(*shared);
                for (unsigned i = 0; i + 1 < searchers; ++i)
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

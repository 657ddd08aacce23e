// The recordings of the controls' paints and their drawing when the screen is looked at.
#include "platform/hosted/gdi/deferred_drawing.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hosted {
namespace {

// One fill or one text, with the clip it had when it was asked for (one of the recording's).
struct Operation {
    bool text = false;
    std::size_t clip = 0;
    win::RECT rect{}; // a fill's rectangle in the clip's coordinates
    int x = 0;        // a text's position in the clip's coordinates
    int top = 0;
    std::string characters;
    win::COLORREF colour = 0;
    // The screen pixels the operation may set, before the clip's exclusions: a fill's
    // rectangle within the clip's bounds; for a text, the bounds.
    win::RECT reach{};
};

// The operations of one paint, and their clips (a paint uses few, each for many operations).
struct Recording {
    std::vector<Clip> clips;
    std::vector<Operation> operations;
    bool empty() const { return operations.empty(); }
};

// More recordings than this waiting are drawn rather than kept.
constexpr std::size_t kMostWaiting = 64;

struct State {
    int depth = 0; // DeferredDrawing objects alive
    Recording current;
    std::vector<Recording> waiting;
    bool drawing = false;
    bool deferring = true;
};

State& Deferred() {
    static State state;
    return state;
}

win::RECT Intersect(const win::RECT& a, const win::RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const win::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Contains(const win::RECT& outer, const win::RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool SameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameClip(const Clip& a, const Clip& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && SameRect(a.bounds, b.bounds) &&
           std::equal(a.excluded.begin(), a.excluded.end(), b.excluded.begin(), b.excluded.end(),
                      SameRect);
}

// True when one of the fills of recording before position end sets every pixel that the
// operation (with its clip) may set: the same clip (so the same exclusions) and a reach that
// holds its reach.
bool Covered(const Operation& operation, const Clip& clip, const Recording& recording,
             std::size_t end) {
    for (std::size_t i = 0; i < end && i < recording.operations.size(); ++i) {
        const Operation& fill = recording.operations[i];
        if (!fill.text && Contains(fill.reach, operation.reach) &&
            SameClip(recording.clips[fill.clip], clip))
            return true;
    }
    return false;
}

// True when what the recording leaves on the screen depends on nothing drawn before it: its
// texts, which blend into the pixels beneath, lie on its own earlier fills.
bool StandsAlone(const Recording& recording) {
    for (std::size_t i = 0; i < recording.operations.size(); ++i) {
        const Operation& operation = recording.operations[i];
        if (operation.text && !Covered(operation, recording.clips[operation.clip], recording, i))
            return false;
    }
    return true;
}

// True when a recording that stands alone sets every pixel that the earlier one touched, so
// that drawing the earlier one first would change nothing.
bool Supersedes(const Recording& later, const Recording& earlier) {
    return std::all_of(earlier.operations.begin(), earlier.operations.end(),
                       [&](const Operation& operation) {
                           return Covered(operation, earlier.clips[operation.clip], later,
                                          later.operations.size());
                       });
}

// The index of the clip in the recording being made, added when it is new.
std::size_t ClipIndex(const Clip& clip);

void Submit(Recording recording) {
    if (recording.empty()) return;
    State& state = Deferred();
    if (StandsAlone(recording))
        std::erase_if(state.waiting,
                      [&](const Recording& earlier) { return Supersedes(recording, earlier); });
    state.waiting.push_back(std::move(recording));
    if (state.waiting.size() > kMostWaiting) DrawDeferred();
}

std::size_t ClipIndex(const Clip& clip) {
    std::vector<Clip>& clips = Deferred().current.clips;
    for (std::size_t i = clips.size(); i > 0; --i)
        if (SameClip(clips[i - 1], clip)) return i - 1;
    clips.push_back(clip);
    return clips.size() - 1;
}

} // namespace

DeferredDrawing::DeferredDrawing() {
    ++Deferred().depth;
}

DeferredDrawing::~DeferredDrawing() {
    State& state = Deferred();
    if (--state.depth > 0) return;
    Submit(std::exchange(state.current, Recording{}));
    if (!state.deferring) DrawDeferred();
}

bool RecordingDrawing() {
    return Deferred().depth > 0 && !Deferred().drawing;
}

void RecordFill(const Clip& clip, const win::RECT& rect, win::COLORREF colour) {
    win::RECT onScreen{rect.left + clip.origin.x, rect.top + clip.origin.y,
                       rect.right + clip.origin.x, rect.bottom + clip.origin.y};
    win::RECT reach = Intersect(onScreen, clip.bounds);
    if (IsEmpty(reach)) return;
    Operation fill;
    fill.clip = ClipIndex(clip);
    fill.rect = rect;
    fill.colour = colour;
    fill.reach = reach;
    Deferred().current.operations.push_back(std::move(fill));
}

void RecordText(const Clip& clip, int x, int top, const std::string& text, win::COLORREF colour) {
    if (IsEmpty(clip.bounds) || text.empty()) return;
    Operation drawn;
    drawn.text = true;
    drawn.clip = ClipIndex(clip);
    drawn.x = x;
    drawn.top = top;
    drawn.characters = text;
    drawn.colour = colour;
    drawn.reach = clip.bounds;
    Deferred().current.operations.push_back(std::move(drawn));
}

void DrawDeferred() {
    State& state = Deferred();
    if (state.drawing || state.waiting.empty()) return;
    std::vector<Recording> waiting = std::exchange(state.waiting, {});
    state.drawing = true;
    for (const Recording& recording : waiting)
        for (const Operation& operation : recording.operations) {
            const Clip& clip = recording.clips[operation.clip];
            if (operation.text)
                DrawTextClipped(clip, operation.x, operation.top, operation.characters,
                                operation.colour);
            else
                FillClipped(clip, operation.rect, operation.colour);
        }
    state.drawing = false;
}

bool DrawingDeferred() {
    return Deferred().drawing;
}

void DiscardDeferred() {
    Deferred().waiting.clear();
}

void DeferDrawing(bool on) {
    Deferred().deferring = on;
    if (!on) DrawDeferred();
}

} // namespace hosted

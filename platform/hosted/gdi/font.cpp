// The user interface font: glyphs of a TrueType font rendered by FreeType at the size of the
// 8-point dialog font, drawn with their coverage blended into the framebuffer.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/hosted/gdi/deferred_drawing.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/gdi/painting.h"

namespace hosted {
namespace {

// The font files, the first found serving; HOSTED_UI_FONT names another. The dialogs' sizes
// were laid out for a narrow 8-point sans serif font, so a condensed face at a slightly
// smaller size keeps their texts inside their controls.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// At 96 dots per inch 7.5 points come to 10 pixels: 7.5 * 96 / 72.
constexpr int kPointSize64 = 15 * 32; // 7.5 points, in 1/64 points
constexpr int kDpi = 96;

// One rendered character. The coverage holds width * rows bytes, row by row without padding; left
// and top place the bitmap relative to the pen and the baseline, top counting upwards.
struct Glyph {
    bool loaded = false;
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<unsigned char> coverage;
};

// Windows (ANSI) code points 0x80 to 0x9F as Unicode; the rest of the upper half is Latin-1.
constexpr std::array<unsigned, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Owns the FreeType library and face and caches glyphs by byte value, each rendered at its first
// use. Copying is forbidden because the destructor releases both handles.
class Font {
  public:
    Font() {
        const char* path = std::getenv("HOSTED_UI_FONT");
        // A name set in the environment is taken without a look at whether the file opens; if it
        // can't be loaded, the built-in list isn't tried.
        if (path == nullptr || *path == '\0') {
            // Kept when no candidate opens, so that the load below fails with a file name to
            // report.
            path = kFontFiles[0];
            for (const char* candidate : kFontFiles) {
                if (std::FILE* file = std::fopen(candidate, "rb"); file != nullptr) {
                    std::fclose(file);
                    path = candidate;
                    break;
                }
            }
        }
        if (FT_Init_FreeType(&library_) != 0) {
            std::fprintf(stderr, "font: FreeType cannot start; texts are not drawn\n");
            return;
        }
        if (FT_New_Face(library_, path, 0, &face_) != 0) {
            std::fprintf(stderr, "font: %s cannot be loaded; texts are not drawn\n", path);
            // GlyphOf and the destructor take null to mean that there is no face.
            face_ = nullptr;
            return;
        }
        FT_Set_Char_Size(face_, 0, kPointSize64, kDpi, kDpi);
        ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
        // FreeType metrics are in 1/64 pixel and the descender is negative, so subtracting it adds
        // the depth below the baseline: (640 + 192) >> 6 is 13.
        lineHeight_ =
            static_cast<int>((face_->size->metrics.ascender - face_->size->metrics.descender) >> 6);
        if (lineHeight_ < 13) lineHeight_ = 13;
    }
    ~Font() {
        // The face goes first, since it belongs to the library.
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& GlyphOf(unsigned char c) {
        Glyph& g = glyphs_[c];
        if (g.loaded) return g;
        // Set before the load, so that a character that fails is not tried again at each use.
        g.loaded = true;
        if (face_ == nullptr) {
            // Without a face a character still advances 6 pixels but has no coverage, so texts can
            // be measured and wrapped though nothing is drawn.
            g.advance = 6;
            return g;
        }
        // For example, 0x80 becomes 0x20AC through the table, while 0xE9 is the same in Latin-1
        // and passes unchanged.
        unsigned code = c < 0x80 ? c : c < 0xA0 ? kAnsiHigh[c - 0x80] : c;
        if (FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            g.advance = 6;
            return g;
        }
        FT_GlyphSlot slot = face_->glyph;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // Adding 32 rounds 1/64 pixels to the nearest whole one: 480 (7.5 pixels) gives 8, and 400
        // (6.25) gives 6.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
        // FreeType's rows lie pitch bytes apart, which may be more than the width, so they are
        // copied by pixel and packed.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[static_cast<std::size_t>(y * g.width + x)] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        return g;
    }

    int Ascent() const { return ascent_; }
    int LineHeight() const { return lineHeight_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::array<Glyph, 256> glyphs_{};
    int ascent_ = 10;
    int lineHeight_ = 13;
};

// The font is made at the first call, which is when HOSTED_UI_FONT is read.
Font& UiFont() {
    static Font font;
    return font;
}

// Takes screen coordinates. Right and bottom edges are outside, for the bounds and the excluded
// rectangles alike.
bool Visible(const Clip& clip, int x, int y) {
    if (x < clip.bounds.left || x >= clip.bounds.right || y < clip.bounds.top ||
        y >= clip.bounds.bottom)
        return false;
    for (const win::RECT& r : clip.excluded)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return false;
    return true;
}

// Adding 127 rounds to nearest: 200 under 100 at alpha 128 gives 38327 / 255, which is 150, not
// 149. Alpha 0 returns under and 255 returns over exactly.
win::BYTE Blend(win::BYTE under, win::BYTE over, unsigned alpha) {
    return static_cast<win::BYTE>((under * (255 - alpha) + over * alpha + 127) / 255);
}

} // namespace

// Sums the same advances that move the pen in DrawTextClipped, so measured and drawn widths agree.
int TextWidth(const std::string& text) {
    int width = 0;
    for (char c : text)
        width += UiFont().GlyphOf(static_cast<unsigned char>(c)).advance;
    return width;
}

int TextLineHeight() {
    return UiFont().LineHeight();
}

void DrawTextClipped(const Clip& clip, int x, int top, const std::string& text,
                     win::COLORREF colour) {
    // False while DrawDeferred replays, so a recorded text comes back through this function and is
    // then really drawn.
    if (RecordingDrawing()) {
        RecordText(clip, x, top, text, colour);
        ScreenTouched();
        return;
    }
    int penX = clip.origin.x + x;
    int baseline = clip.origin.y + top + UiFont().Ascent();
    // Making the view first draws the waiting recordings, so the text blends over finished pixels.
    FramebufferView screen;
    for (char c : text) {
        const Glyph& g = UiFont().GlyphOf(static_cast<unsigned char>(c));
        for (int gy = 0; gy < g.rows; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                unsigned alpha = g.coverage[static_cast<std::size_t>(gy * g.width + gx)];
                if (alpha == 0) continue;
                int px = penX + g.left + gx;
                // Bitmap rows run downwards from top: with the baseline at 20 and top 9, the first
                // row lands on 11.
                int py = baseline - g.top + gy;
                if (!Visible(clip, px, py)) continue;
                win::COLORREF under = screen.Pixel(px, py);
                screen.SetPixel(
                    px, py,
                    win::RGB(Blend(win::GetRValue(under), win::GetRValue(colour), alpha),
                             Blend(win::GetGValue(under), win::GetGValue(colour), alpha),
                             Blend(win::GetBValue(under), win::GetBValue(colour), alpha)));
            }
        }
        penX += g.advance;
    }
    ScreenTouched();
}

// Fills each line with as many words as fit. A single word wider than the width is not split but
// gets a line of its own.
std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    // The end position itself is still handled, so an empty text passes once and yields one empty
    // line.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // An empty word between two spaces keeps the extra space inside a line, while spaces at
        // the start of a line vanish.
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // A newline ends the line even when it is empty, so "a\n\nb" gives "a", "" and "b".
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    // A newline at the very end adds no further empty line: "a\n" gives just "a".
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

} // namespace hosted

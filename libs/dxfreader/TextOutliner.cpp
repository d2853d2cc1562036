// fontconfig picks a font that covers both Latin and Chinese; FreeType gives
// the glyph outlines in font units, whose quadratic pieces are raised to
// cubics. Glyphs are cached per character.
#include "TextOutliner.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <unordered_map>

namespace plaquet::dxf {

namespace {

// Impl, built once per outliner, asks fontconfig for one face covering a Latin and a Chinese test
// character, opens it with FreeType and takes its capital height as the unit of text size. line()
// splits UTF-8 into code points and fetches each glyph from a per-character cache. The cache is
// filled on first use by decomposing the unscaled outline through four callbacks that share a
// Decomposer. Each glyph is then scaled by one over the capital height and shifted by the running
// pen. When no face was opened, available() is false and line() returns nothing without touching
// the cache.
struct Glyph {
    std::vector<OutlinePath> contours; // font units
    double advance = 0;
};

struct Decomposer {
    std::vector<OutlinePath>* out;
    Vec2 current;
};

Vec2 toVec(const FT_Vector* v) {
    return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

// Starts a new closed contour; a preceding contour that received no segments, such as one from a
// lone move, is dropped first.
int moveTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    if (!d->out->empty() && d->out->back().segments.empty())
        d->out->pop_back();
    d->out->push_back({});
    d->out->back().closed = true;
    d->current = toVec(to);
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    Vec2 p = toVec(to);
    // Zero-length steps add no segment, but the pen still moves to the point.
    if (p.x != d->current.x || p.y != d->current.y)
        d->out->back().segments.push_back(PathSegment::line(d->current, p));
    d->current = p;
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    Vec2 c = toVec(control), p = toVec(to), a = d->current;
    // Degree elevation: each cubic control lies two thirds of the way from an end toward the
    // quadratic control; a=(0,0), c=(3,3), p=(6,0) gives controls (2,2) and (4,2), tracing the
    // same curve.
    d->out->back().segments.push_back(
        PathSegment::cubic(a, a + (c - a) * (2.0 / 3), p + (c - p) * (2.0 / 3), p));
    d->current = p;
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    Vec2 p = toVec(to);
    d->out->back().segments.push_back(PathSegment::cubic(d->current, toVec(c1), toVec(c2), p));
    d->current = p;
    return 0;
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte decides the length (110xxxxx two, 1110xxxx three, 11110xxx four); a stray
        // continuation or invalid byte counts as one byte of its own value.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The mask keeps the lead byte's payload bits; for é (C3 A9), 0xC3 & 0x1F = 0x03, and the
        // loop below makes (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        // A sequence cut off by the end of the string advances by one byte only, so no byte past
        // the end is read.
        if (i + len > s.size())
            len = 1;
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

} // namespace

struct TextOutliner::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string file;
    double unitsPerCap = 1;
    std::unordered_map<char32_t, Glyph> cache;

    Impl() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (!FcInit())
            return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
        if (!pattern)
            return;
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, 0x4E2D); // a Chinese character
        FcCharSetAddChar(chars, 'A');
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        // Both substitutions must run before FcFontMatch so the pattern carries configured aliases
        // and default properties.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) {
            FcChar8* path = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                // FC_INDEX picks the face inside a collection file; it stays 0 when absent.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                if (FT_New_Face(library, reinterpret_cast<const char*>(path), index, &face) == 0)
                    file = reinterpret_cast<const char*>(path);
                else
                    face = nullptr;
            }
            FcPatternDestroy(match);
        }
        FcCharSetDestroy(chars);
        FcPatternDestroy(pattern);
        if (face) {
            // sCapHeight exists from OS/2 version 2; otherwise 0.7 em is used, so a 2048-unit em
            // gives 1433.6 units per cap, and an em of 0 falls back to 1000.
            double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            double cap =
                os2 && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight : 0.7 * em;
            unitsPerCap = cap;
        }
    }
    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Glyphs load unscaled and unhinted, so outlines and advances share the font units of
    // unitsPerCap; the returned reference survives later insertions because unordered_map does not
    // move elements on rehash.
    const Glyph& glyph(char32_t cp) {
        auto it = cache.find(cp);
        if (it != cache.end())
            return it->second;
        Glyph g;
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index != 0 &&
            FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) ==
                0) {
            g.advance = static_cast<double>(face->glyph->advance.x);
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
                Decomposer d{&g.contours, {}};
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
                if (!g.contours.empty() && g.contours.back().segments.empty())
                    g.contours.pop_back();
            }
        } else {
            // A character the face lacks, or one that fails to load, draws nothing but still moves
            // the pen: half a capital height for a space, 0.8 of it otherwise.
            g.advance = cp == ' ' ? unitsPerCap / 2 : unitsPerCap * 0.8;
        }
        return cache.emplace(cp, std::move(g)).first->second;
    }
};

TextOutliner::TextOutliner() : mImpl(std::make_unique<Impl>()) {}
TextOutliner::~TextOutliner() = default;

bool TextOutliner::available() const {
    return mImpl->face != nullptr;
}
std::string TextOutliner::fontFile() const {
    return mImpl->file;
}

std::vector<OutlinePath> TextOutliner::line(std::string_view utf8, double& advance) {
    std::vector<OutlinePath> out;
    advance = 0;
    if (!available())
        return out;
    // k turns font units into text units with capital height 1: at 1400 units per cap, an advance
    // of 1120 moves the pen 0.8.
    const double k = 1.0 / mImpl->unitsPerCap;
    double pen = 0;
    for (char32_t cp : codePoints(utf8)) {
        const Glyph& g = mImpl->glyph(cp);
        Affine2 place{k, 0, 0, k, pen, 0};
        for (const auto& c : g.contours) {
            // Cached glyphs stay in font units, so each use copies before placing.
            OutlinePath p = c;
            p.transform(place);
            out.push_back(std::move(p));
        }
        pen += g.advance * k;
    }
    advance = pen;
    return out;
}

} // namespace plaquet::dxf

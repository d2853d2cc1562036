// The hide side file: a small line-based text, numbers in the shortest form
// that reads back to the same double.
#include "io/core/HideFile.h"

#include "io/core/ProjectFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileBytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace plaquet {

namespace {

// Must match the first line exactly, or decodeHideFile refuses the file.
constexpr std::string_view kMagic = "plaquet-hide 1";

// Eight bytes at a time, mixed as they come: fast enough to stamp a large
// project at every save.
struct StampHasher {
    // h is the running hash, length is the total number of bytes added, and tail holds up to seven
    // bytes waiting to complete a word.
    uint64_t h = 0x9e3779b97f4a7c15ull;
    uint64_t length = 0;
    unsigned char tail[8];
    size_t tailUsed = 0;

    void word(uint64_t w) {
        h ^= w;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    // Bytes carry over in tail between calls, so splitting the input into any chunks gives the
    // same stamp as one call. Example: adding 3 bytes and then 13 puts 3 in tail, completes it
    // with 5 for one word, and takes one more word from the last 8. That is the same two words a
    // single 16-byte call makes.
    void add(const unsigned char* p, size_t n) {
        length += n;
        while (n && tailUsed) {
            tail[tailUsed++] = *p++;
            --n;
            if (tailUsed == 8) {
                uint64_t w;
                std::memcpy(&w, tail, 8);
                word(w);
                tailUsed = 0;
            }
        }
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        while (n--)
            tail[tailUsed++] = *p++;
    }
    // Leftover bytes are zero-padded and their count goes in the top byte, so a trailing zero byte
    // still changes the stamp; the length is mixed in last. Call this once, since the state is not
    // reset.
    ProjectStamp finish() {
        uint64_t w = 0;
        std::memcpy(&w, tail, tailUsed);
        word(w ^ (uint64_t(tailUsed) << 56));
        word(length);
        return {length, h};
    }
};

void putNumber(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Writes a header line "head N" followed by N lines "x y", the form decodeHideFile reads back.
void putRing(std::string& out, const char* head, const RingMm& ring) {
    out += head;
    out += ' ';
    out += std::to_string(ring.size());
    out += '\n';
    for (const PointMm& p : ring) {
        putNumber(out, p.x);
        out += ' ';
        putNumber(out, p.y);
        out += '\n';
    }
}

// Lines of the side file, one at a time, with their numbers for messages.
class Lines {
public:
    explicit Lines(std::string_view text) : mText(text) {}
    // A final newline ends the text without giving an empty line, and a last line without a
    // newline is still returned. A trailing carriage return is dropped, so CRLF text reads the
    // same.
    bool next(std::string_view& line) {
        if (mPos >= mText.size())
            return false;
        size_t end = mText.find('\n', mPos);
        if (end == std::string_view::npos)
            end = mText.size();
        line = mText.substr(mPos, end - mPos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        mPos = end + 1;
        // number() counts the lines read so far, so an error message names the line just read.
        ++mNumber;
        return true;
    }
    size_t number() const { return mNumber; }

private:
    std::string_view mText;
    size_t mPos = 0, mNumber = 0;
};

// Splits a line at single spaces into at most `max` words.
size_t words(std::string_view line, std::string_view* out, size_t max) {
    // Consecutive spaces give empty words, and an empty line gives none.
    size_t n = 0;
    while (!line.empty()) {
        const size_t sp = line.find(' ');
        const std::string_view w = line.substr(0, sp);
        // Returns max + 1 as soon as there is one word too many, so callers comparing with an
        // exact count refuse extra words.
        if (n == max)
            return max + 1;
        out[n++] = w;
        if (sp == std::string_view::npos)
            break;
        line.remove_prefix(sp + 1);
    }
    return n;
}

template <typename T> bool parseInt(std::string_view w, T& v) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    // The whole word must be consumed, so "12x" or an empty word fails.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool parseCoordinate(std::string_view w, double& v) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    // Infinities, NaN and values beyond kHideMaxCoordinateMm are refused.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v) &&
           std::abs(v) <= kHideMaxCoordinateMm;
}

} // namespace

// Example: "job" gives "job.hide".
std::string hideFilePath(const std::string& projectPath) { return projectPath + ".hide"; }

ProjectStamp stampBytes(std::string_view bytes) {
    StampHasher h;
    h.add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return h.finish();
}

std::string stampProjectFile(const std::string& path, ProjectStamp& stamp) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path + ": " + std::strerror(errno);
    StampHasher h;
    std::vector<unsigned char> block(size_t{1} << 20);
    // Reads 1 MiB at a time, and the last partial read still counts through gcount. Only bad()
    // marks a read error, because reaching the end of the file also stops the loop. The result
    // equals stampBytes on the same content.
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
        h.add(block.data(), size_t(in.gcount()));
    }
    if (in.bad())
        return "cannot read " + path;
    stamp = h.finish();
    return {};
}

std::string encodeHideFile(const LeatherHide& leather, const ProjectStamp& stamp) {
    std::string out;
    out += kMagic;
    out += "\nproject " + std::to_string(stamp.length) + " " + std::to_string(stamp.hash) + "\n";
    // Holes are written only after the hide outline, as decodeHideFile requires. A leather with an
    // empty hide writes no hole lines.
    if (!leather.hide.empty()) {
        putRing(out, "hide", leather.hide.outline);
        for (const RingMm& h : leather.hide.holes)
            putRing(out, "hole", h);
    }
    for (const Zone& z : leather.zones)
        putRing(out, (std::string("zone ") + zoneKindName(z.kind)).c_str(), z.outline);
    for (size_t d = 0; d < leather.pieceGrades.size(); ++d)
        for (size_t p = 0; p < leather.pieceGrades[d].size(); ++p) {
            const AcceptedGrade g = leather.pieceGrades[d][p];
            // Any is not written, and AOrB is written as B.
            if (g == AcceptedGrade::Any)
                continue;
            out += "grade " + std::to_string(d) + " " + std::to_string(p) +
                   (g == AcceptedGrade::AOnly ? " A\n" : " B\n");
        }
    out += "end\n";
    return out;
}

bool decodeHideFile(std::string_view text, LeatherHide& out, ProjectStamp& stamp,
                    std::string& error) {
    if (text.size() > kHideFileMaxBytes) {
        error = "the hide file is larger than " + std::to_string(kHideFileMaxBytes >> 20) + " MB";
        return false;
    }
    Lines lines(text);
    std::string_view line;
    auto fail = [&](const std::string& why) {
        error = "hide file line " + std::to_string(lines.number()) + ": " + why;
        return false;
    };
    if (!lines.next(line) || line != kMagic)
        return fail("not a hide file");
    std::string_view w[4];
    // stamp is set as soon as this line parses, even if a later line fails.
    if (!lines.next(line) || words(line, w, 3) != 3 || w[0] != "project" ||
        !parseInt(w[1], stamp.length) || !parseInt(w[2], stamp.hash))
        return fail("the project stamp is missing");
    // Everything is read into fresh and moved into out only after "end", so a failing file leaves
    // out as it was.
    LeatherHide fresh;
    size_t rings = 0, points = 0, grades = 0, cells = 0;
    bool ended = false, hadHide = false;
    while (lines.next(line)) {
        const size_t n = words(line, w, 4);
        if (n == 1 && w[0] == "end") {
            ended = true;
            break;
        }
        if (n == 4 && w[0] == "grade") {
            int d = 0, p = 0;
            if (!parseInt(w[1], d) || !parseInt(w[2], p) || d < 0 || p < 0 || d > 100000 ||
                p > 100000 || (w[3] != "A" && w[3] != "B"))
                return fail("a piece grade is not \"grade DRAWING PIECE A|B\"");
            if (++grades > kHideMaxGrades)
                return fail("too many piece grades");
            // The grades are held as a table per drawing: bound what the
            // indices may make it grow to.
            const size_t before = size_t(d) < fresh.pieceGrades.size() ? fresh.pieceGrades[size_t(d)].size() : 0;
            // Example: with an empty table, "grade 2 5 A" counts 3 drawing rows plus 6 piece
            // cells, 9 in all.
            const size_t grow = std::max(size_t(d) + 1, fresh.pieceGrades.size()) - fresh.pieceGrades.size() +
                                (std::max(size_t(p) + 1, before) - before);
            if ((cells += grow) > kHideMaxGrades)
                return fail("piece grades name too many drawings or pieces");
            fresh.setGrade(d, p, w[3] == "A" ? AcceptedGrade::AOnly : AcceptedGrade::AOrB);
            continue;
        }
        RingMm* ring = nullptr;
        std::string_view countWord;
        // A hide line may appear only once and must come before any hole. A zone line gives its
        // kind and then the point count.
        if (n == 2 && w[0] == "hide") {
            if (hadHide)
                return fail("a second hide outline");
            hadHide = true;
            ring = &fresh.hide.outline;
            countWord = w[1];
        } else if (n == 2 && w[0] == "hole") {
            if (!hadHide)
                return fail("a hole before the hide outline");
            ring = &fresh.hide.holes.emplace_back();
            countWord = w[1];
        } else if (n == 3 && w[0] == "zone") {
            Zone z;
            if (!zoneKindFromName(std::string(w[1]), z.kind))
                return fail("unknown zone kind");
            fresh.zones.push_back(std::move(z));
            ring = &fresh.zones.back().outline;
            countWord = w[2];
        } else {
            return fail("unknown line");
        }
        size_t count = 0;
        // Point counts are checked per ring and in total over all rings before any point of the
        // ring is read.
        if (!parseInt(countWord, count) || count < 3 || count > kHideMaxRingPoints)
            return fail("an outline needs 3 to " + std::to_string(kHideMaxRingPoints) + " points");
        if (++rings > kHideMaxRings || (points += count) > kHideMaxPoints)
            return fail("too many outlines or points");
        // Each point takes at least 4 bytes; refuse counts the rest cannot hold.
        ring->reserve(std::min(count, text.size() / 4));
        // Each of the next count lines must be exactly "X Y", and running out of lines fails.
        for (size_t i = 0; i < count; ++i) {
            PointMm p;
            if (!lines.next(line) || words(line, w, 2) != 2 || !parseCoordinate(w[0], p.x) ||
                !parseCoordinate(w[1], p.y))
                return fail("a point is not \"X Y\" in millimetres");
            ring->push_back(p);
        }
    }
    // Lines after "end" are never read.
    if (!ended)
        return fail("the file ends before \"end\"");
    out = std::move(fresh);
    return true;
}

std::string writeProjectWithHide(const std::string& path, const Project& project, bool scrambled) {
    std::string reason = writeProjectFile(path, project, scrambled);
    if (!reason.empty())
        return reason;
    const std::string side = hideFilePath(path);
    // Without leather, any side file left from an earlier save is removed, so a later read cannot
    // attach an old hide. A failed removal is ignored.
    if (project.leather.empty()) {
        std::error_code ec;
        std::filesystem::remove(side, ec);
        return {};
    }
    ProjectStamp stamp;
    // The stamp is taken from the file just written, so the side file matches the bytes on disk.
    reason = stampProjectFile(path, stamp);
    if (reason.empty())
        reason = writeFileAtomically(side, encodeHideFile(project.leather, stamp));
    // The project file is already written at this point, which is why the message says it was
    // saved.
    if (!reason.empty())
        return "the project was saved, but not its hide and zones: " + reason;
    return {};
}

std::string readProjectWithHide(const std::string& path, bool scrambled, Project& project,
                                std::string& note) {
    note.clear();
    std::string reason = readProjectFile(path, scrambled, project);
    if (!reason.empty())
        return reason;
    const std::string side = hideFilePath(path);
    std::error_code ec;
    // A project without a side file reads with no note.
    if (!std::filesystem::exists(side, ec))
        return {};
    std::string text;
    std::string why = readFileBytes(side, text, kHideFileMaxBytes, "hide file");
    LeatherHide leather;
    ProjectStamp written, actual;
    // Decodes the side file, then compares the stamp it holds with a stamp taken now of the
    // project file. Any change to the project file since the side file was written gives a
    // mismatch.
    if (why.empty() && decodeHideFile(text, leather, written, why)) {
        why = stampProjectFile(path, actual);
        if (why.empty() && !(written == actual))
            why = side + " belongs to another version of the project";
    }
    // Any problem with the side file only becomes a note: the project still reads, and
    // project.leather is not replaced.
    if (!why.empty()) {
        note = "the hide and zones were not read: " + why;
        return {};
    }
    project.leather = std::move(leather);
    return {};
}

} // namespace plaquet

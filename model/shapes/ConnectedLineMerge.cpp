// Merge of connected lines. Shapes are taken in order of their top edge; the
// current shape grows at either end by the shapes that touch it. Candidates
// come either from a grid of end points (near n log n) or from a walk over
// every remaining shape (the reference); the decision rules are shared.
#include "model/shapes/ConnectedLineMerge.h"

#include "model/shapes/CShapeExQuickSortArray.h"
#include "model/shapes/ShapeContour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>

namespace plaquet {

namespace {

constexpr double kSamePoint = 0.001;

bool withinTolerance(PointF a, PointF b, double d) {
    return std::fabs(double(a.x) - b.x) <= d && std::fabs(double(a.y) - b.y) <= d;
}

bool samePoint(PointF a, PointF b) {
    return std::fabs(double(a.x) - b.x) < kSamePoint && std::fabs(double(a.y) - b.y) < kSamePoint;
}

double dist2(PointF a, PointF b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Cosine of the angle at the midpoint of j and p between a and g; a small
// cosine is a straight continuation.
double cosineAtMidpoint(PointF j, PointF p, PointF a, PointF g) {
    const double mx = (double(j.x) + p.x) / 2, my = (double(j.y) + p.y) / 2;
    const double ma = std::hypot(a.x - mx, a.y - my);
    const double mg = std::hypot(g.x - mx, g.y - my);
    if (ma == 0 || mg == 0)
        return 0;
    const double ag2 = dist2(a, g);
    return (ma * ma + mg * mg - ag2) / (2 * ma * mg);
}

// The first point after the first that differs from it by the 0.001 rule.
std::optional<PointF> secondDistinct(const ShapePath& p) {
    for (size_t i = 1; i < p.size(); ++i)
        if (!samePoint(p.point(i), p.point(0)))
            return p.point(i);
    return std::nullopt;
}

// The shape being grown. Reversal only flips a flag, so that a chain of many
// pieces that grows at both ends does not copy itself on every join.
class Chain {
public:
    explicit Chain(const ShapePath& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            m_points.push_back(p.point(i));
            if (i > 0)
                m_edges.push_back(p.kind(i));
        }
    }

    size_t size() const { return m_points.size(); }
    PointF at(size_t i) const { return m_reversed ? m_points[size() - 1 - i] : m_points[i]; }
    PointF first() const { return at(0); }
    PointF last() const { return at(size() - 1); }
    void reverse() { m_reversed = !m_reversed; }

    // Appends `p`, its first point joined to our last by a line.
    void append(const ShapePath& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            const uint8_t edge = i == 0 ? ShapePath::kLine : p.kind(i);
            if (m_reversed) {
                m_edges.push_front(edge);
                m_points.push_front(p.point(i));
            } else {
                m_edges.push_back(edge);
                m_points.push_back(p.point(i));
            }
        }
    }

    std::optional<PointF> secondFromStart() const {
        for (size_t i = 1; i < size(); ++i)
            if (!samePoint(at(i), first()))
                return at(i);
        return std::nullopt;
    }
    std::optional<PointF> secondFromEnd() const {
        for (size_t i = size() - 1; i-- > 0;)
            if (!samePoint(at(i), last()))
                return at(i);
        return std::nullopt;
    }

    bool endsMeet() const { return size() > 2 && samePoint(first(), last()); }

    ShapePath toPath(bool closed) const {
        ShapePath out;
        const size_t n = size();
        for (size_t i = 0; i < n; ++i) {
            uint8_t type = ShapePath::kStart;
            if (i > 0)
                type = m_reversed ? m_edges[n - 1 - i] : m_edges[i - 1];
            out.append(at(i), type);
        }
        if (closed)
            out.closeFigure();
        return out;
    }

private:
    std::deque<PointF> m_points;
    std::deque<uint8_t> m_edges; // m_edges[i] joins m_points[i] and m_points[i + 1]
    bool m_reversed = false;
};

struct Item {
    std::unique_ptr<CShape> shape;
    bool alive = false; // still in the working list
};

// End points of the shapes in square cells of a few tolerances, built once:
// ids sorted by cell and an open-addressing table from cell to its range.
// Shapes that leave the working list stay in it and are skipped by the
// caller, so a query costs a few probes whatever the drawing's size.
class EndPointGrid {
public:
    explicit EndPointGrid(double d) : m_d(d), m_cell(std::max(8 * d, 2.0)) {}

    void add(int id, PointF p, uint32_t color) {
        if (std::isfinite(p.x) && std::isfinite(p.y))
            m_entries.push_back({pack(cellIndex(p.x), cellIndex(p.y)), p, color, id});
    }
    void build() {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        size_t cap = 16;
        while (cap < 2 * m_entries.size())
            cap *= 2;
        m_slots.assign(cap, Slot{});
        m_mask = cap - 1;
        for (size_t i = 0; i < m_entries.size();) {
            size_t j = i;
            while (j < m_entries.size() && m_entries[j].key == m_entries[i].key)
                ++j;
            size_t h = hash(m_entries[i].key) & m_mask;
            while (m_slots[h].end != 0)
                h = (h + 1) & m_mask;
            m_slots[h] = {m_entries[i].key, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
            i = j;
        }
    }
    // Visits every id of the colour with an end point within d of p on both
    // axes (an id may come twice). The points are kept here so that most
    // cells are rejected without touching the shapes.
    template <typename F> void near(PointF p, uint32_t color, F&& visit) const {
        if (m_slots.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        // The tolerance test rounds |q - p|, so a point a hair beyond d can
        // still pass it; the cells searched reach that little further.
        const double rx = m_d + 1e-9 * (std::fabs(p.x) + m_d);
        const double ry = m_d + 1e-9 * (std::fabs(p.y) + m_d);
        const int64_t x0 = cellIndex(p.x - rx), x1 = cellIndex(p.x + rx);
        const int64_t y0 = cellIndex(p.y - ry), y1 = cellIndex(p.y + ry);
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy) {
                const uint64_t key = pack(cx, cy);
                for (size_t h = hash(key) & m_mask; m_slots[h].end != 0; h = (h + 1) & m_mask)
                    if (m_slots[h].key == key) {
                        for (uint32_t k = m_slots[h].begin; k < m_slots[h].end; ++k) {
                            const Entry& e = m_entries[k];
                            if (e.color == color && withinTolerance(e.point, p, m_d))
                                visit(e.id);
                        }
                        break;
                    }
            }
    }

private:
    struct Entry {
        uint64_t key;
        PointF point;
        uint32_t color;
        int id;
    };
    struct Slot {
        uint64_t key = 0;
        uint32_t begin = 0;
        uint32_t end = 0; // 0: empty slot
    };

    int64_t cellIndex(double v) const {
        return static_cast<int64_t>(std::clamp(std::floor(v / m_cell), -2e9, 2e9));
    }
    static uint64_t pack(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    static size_t hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }

    double m_d;
    double m_cell;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

struct Filed {
    int id;
    PointF first;               // the point that touches the join point
    std::optional<PointF> next; // its second distinct point
};

class Merger {
public:
    Merger(std::vector<std::unique_ptr<CShape>> shapes, double d, MergeSearch search)
        : m_d(d), m_search(search), m_grid(d) {
        CShapeExQuickSortArray sorted;
        for (size_t i = 0; i < shapes.size(); ++i) {
            shapes[i]->sequence = static_cast<int>(i);
            shapes[i]->RecalcBounds();
            sorted.Add(shapes[i].get());
        }
        sorted.Sort(CShapeExQuickSortArray::kByTop);
        m_items.resize(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i)
            m_items[i].shape = std::move(shapes[sorted.GetAt(i)->sequence]);
    }

    std::vector<std::unique_ptr<CShape>> run() {
        // Closed and all-coincident shapes never join anything; settle them
        // before the scans so that both searches see the same candidates.
        for (size_t id = 0; id < m_items.size(); ++id) {
            Item& it = m_items[id];
            if (it.shape->CloseIfEndsMeet()) {
                m_result.push_back(std::move(it.shape));
                continue;
            }
            if (!secondDistinct(it.shape->path())) {
                it.shape.reset();
                continue;
            }
            it.alive = true;
            if (m_search == MergeSearch::Indexed) {
                const uint32_t key = it.shape->colorKey;
                m_grid.add(static_cast<int>(id), firstOf(static_cast<int>(id)), key);
                m_grid.add(static_cast<int>(id), lastOf(static_cast<int>(id)), key);
            }
        }
        m_grid.build();
        for (size_t id = 0; id < m_items.size(); ++id)
            if (m_items[id].alive)
                grow(static_cast<int>(id));

        CShapeExQuickSortArray order;
        for (auto& s : m_result)
            order.Add(s.get());
        order.Sort(CShapeExQuickSortArray::kBySequence);
        // Every result carries the distinct sequence of its first shape.
        std::vector<std::unique_ptr<CShape>> bySequence(m_items.size());
        for (auto& s : m_result)
            bySequence[s->sequence] = std::move(s);
        std::vector<std::unique_ptr<CShape>> out;
        for (CShape* s : order.items())
            out.push_back(std::move(bySequence[s->sequence]));
        return out;
    }

private:
    bool near(PointF a, PointF b) const { return withinTolerance(a, b, m_d); }
    PointF firstOf(int id) const { return m_items[id].shape->path().point(0); }
    PointF lastOf(int id) const {
        const ShapePath& p = m_items[id].shape->path();
        return p.point(p.size() - 1);
    }
    void retire(int id) { m_items[id].alive = false; }

    // The remaining shapes that may touch the current one, in list order.
    // Only an end point within d of F0 or L0 can match, so a scan by top
    // edge that stops below the current bottom + d + 1 and skips shapes
    // outside the widened bounds would see the same matches; the grid finds
    // them directly, the reference looks at every shape.
    void gather(int current, PointF f0, PointF l0, bool startOn, bool endOn) {
        m_found.clear();
        const uint32_t key = m_items[current].shape->colorKey;
        auto take = [&](int id) {
            if (id != current && m_items[id].alive && m_items[id].shape->colorKey == key)
                m_found.push_back(id);
        };
        if (m_search == MergeSearch::Indexed) {
            if (startOn)
                m_grid.near(f0, key, take);
            if (endOn)
                m_grid.near(l0, key, take);
            std::sort(m_found.begin(), m_found.end());
            m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
            return;
        }
        for (size_t id = 0; id < m_items.size(); ++id)
            take(static_cast<int>(id));
    }

    void reverseCandidate(int id) { m_items[id].shape->editPath().reverse(); }

    Filed filed(int id) const {
        return {id, firstOf(id), secondDistinct(m_items[id].shape->path())};
    }

    // Picks one of several candidates at join point j with direction point a,
    // or none when the candidates pair up better among themselves.
    std::optional<int> choose(PointF j, std::optional<PointF> a, std::vector<Filed> set) const {
        const PointF dir = a.value_or(j);
        while (!set.empty()) {
            if (set.size() == 1)
                return set.front().id;
            size_t best = 0;
            double bestD = 0, bestCos = 0;
            for (size_t i = 0; i < set.size(); ++i) {
                const double d = dist2(j, set[i].first);
                const double c =
                    cosineAtMidpoint(j, set[i].first, dir, set[i].next.value_or(set[i].first));
                if (i == 0 || (std::fabs(d - bestD) < 1e-6 ? c < bestCos : d < bestD)) {
                    best = i;
                    bestD = d;
                    bestCos = c;
                }
            }
            const Filed b = set[best];
            set.erase(set.begin() + static_cast<std::ptrdiff_t>(best));
            const PointF bNext = b.next.value_or(b.first);
            bool ambiguous = false;
            for (size_t i = 0; i < set.size(); ++i) {
                const double d = dist2(b.first, set[i].first);
                const double c = cosineAtMidpoint(b.first, set[i].first, bNext,
                                                  set[i].next.value_or(set[i].first));
                if (std::fabs(d - bestD) < 1e-6 ? c < bestCos : d < bestD) {
                    set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
                    ambiguous = true;
                    break;
                }
            }
            if (!ambiguous)
                return b.id;
        }
        return std::nullopt;
    }

    void grow(int current) {
        Item& cur = m_items[current];
        retire(current);
        Chain chain(cur.shape->path());
        // Matching is switched off at an end where the candidates were
        // ambiguous; a fresh end reached by a join is matched again.
        bool startOn = true, endOn = true;
        bool closed = false;
        std::vector<Filed> startSide, endSide;
        while (true) {
            const PointF f0 = chain.first(), l0 = chain.last();
            gather(current, f0, l0, startOn, endOn);
            startSide.clear();
            endSide.clear();
            for (int id : m_found) {
                const bool testStart = startOn && endSide.empty();
                const bool testEnd = endOn && startSide.empty();
                const PointF c0 = firstOf(id), c1 = lastOf(id);
                const bool s0 = testStart && near(f0, c0), s1 = testStart && near(f0, c1);
                const bool e0 = testEnd && near(l0, c0), e1 = testEnd && near(l0, c1);
                if (!(s0 || s1 || e0 || e1))
                    continue;
                // Nearest pairing on each side, the candidate's first point
                // winning a tie; then the nearer side, the end on a tie.
                bool startWins = false, reverse = false;
                double sd = 0, ed = 0;
                bool sRev = false, eRev = false;
                if (s0 || s1) {
                    const double d0 = s0 ? dist2(f0, c0) : INFINITY;
                    const double d1 = s1 ? dist2(f0, c1) : INFINITY;
                    sRev = d1 < d0;
                    sd = sRev ? d1 : d0;
                }
                if (e0 || e1) {
                    const double d0 = e0 ? dist2(l0, c0) : INFINITY;
                    const double d1 = e1 ? dist2(l0, c1) : INFINITY;
                    eRev = d1 < d0;
                    ed = eRev ? d1 : d0;
                }
                if ((s0 || s1) && (e0 || e1))
                    startWins = sd < ed;
                else
                    startWins = s0 || s1;
                // Start side: the candidate must begin at F0 once the current
                // shape is reversed, so a candidate touching with its last
                // point is turned; likewise on the end side.
                reverse = startWins ? sRev : eRev;
                if (reverse)
                    reverseCandidate(id);
                (startWins ? startSide : endSide).push_back(filed(id));
            }

            std::optional<int> joinStart, joinEnd;
            if (startSide.size() == 1) {
                joinStart = startSide.front().id;
            } else if (endSide.size() == 1) {
                joinEnd = endSide.front().id;
            } else if (startSide.size() > 1) {
                joinStart = choose(f0, chain.secondFromStart(), startSide);
                if (!joinStart) {
                    startOn = false;
                    if (!endOn)
                        break;
                    continue;
                }
            } else if (endSide.size() > 1) {
                joinEnd = choose(l0, chain.secondFromEnd(), endSide);
                if (!joinEnd) {
                    endOn = false;
                    if (!startOn)
                        break;
                    continue;
                }
            } else {
                break;
            }

            const int other = joinStart ? *joinStart : *joinEnd;
            if (joinStart) {
                chain.reverse();
                std::swap(startOn, endOn);
            }
            chain.append(m_items[other].shape->path());
            endOn = true;
            retire(other);
            m_items[other].shape.reset();
            // A chain that has come round to its own start is a closed figure.
            if (chain.endsMeet()) {
                closed = true;
                break;
            }
        }
        cur.shape->setPath(chain.toPath(closed));
        m_result.push_back(std::move(cur.shape));
    }

    double m_d;
    MergeSearch m_search;
    EndPointGrid m_grid;
    std::vector<Item> m_items; // in order of the top edge
    std::vector<int> m_found;
    std::vector<std::unique_ptr<CShape>> m_result;
};

} // namespace

std::vector<std::unique_ptr<CShape>>
mergeConnectedShapes(std::vector<std::unique_ptr<CShape>> shapes, double tolerance,
                     MergeSearch search) {
    double d = std::fabs(tolerance);
    if (!std::isfinite(d))
        d = 0;
    std::erase_if(shapes, [](const auto& s) { return !s || s->path().empty(); });
    return Merger(std::move(shapes), d, search).run();
}

namespace {

std::vector<LayerNode> layersOfMerged(std::vector<std::unique_ptr<CShape>> shapes,
                                      const std::string& firstText, bool haveText, double tolerance,
                                      MergeSearch search) {
    std::vector<LayerNode> out;
    for (const auto& shape : mergeConnectedShapes(std::move(shapes), tolerance, search)) {
        const uint32_t color = shape->GetColor();
        auto layer = std::find_if(out.begin(), out.end(),
                                  [&](const LayerNode& l) { return l.color() == color; });
        if (layer == out.end()) {
            // A new colour opens a layer after the largest ordinal so far.
            uint16_t ordinal = 0;
            for (const LayerNode& l : out)
                ordinal = std::max<uint16_t>(ordinal, static_cast<uint16_t>(l.ordinal() + 1));
            LayerNode fresh;
            fresh.setOrdinal(ordinal);
            fresh.setColor(color);
            out.push_back(std::move(fresh));
            layer = out.end() - 1;
        }
        layer->contours.push_back(contourFromShape(*shape));
    }
    if (!out.empty() && haveText)
        out.front().text = firstText;
    return out;
}

} // namespace

std::vector<LayerNode> mergeConnectedLines(const std::vector<LayerNode>& layers, double tolerance,
                                           MergeSearch search) {
    std::vector<std::unique_ptr<CShape>> shapes;
    for (const LayerNode& layer : layers)
        for (const ContourNode& contour : layer.contours)
            if (auto shape = shapeFromContour(layer.color(), contour.segments)) {
                shape->marked = contour.mark() == 1.0;
                shapes.push_back(std::move(shape));
            }
    return layersOfMerged(std::move(shapes), layers.empty() ? std::string() : layers.front().text,
                          !layers.empty(), tolerance, search);
}

std::vector<LayerNode> mergeConnectedLines(std::vector<LayerNode>&& layers, double tolerance,
                                           MergeSearch search) {
    // Each contour's records go as soon as its shape exists, so a large
    // piece is never held as records and shapes and merged records at once.
    std::vector<std::unique_ptr<CShape>> shapes;
    for (LayerNode& layer : layers)
        for (ContourNode& contour : layer.contours) {
            if (auto shape = shapeFromContour(layer.color(), contour.segments)) {
                shape->marked = contour.mark() == 1.0;
                shapes.push_back(std::move(shape));
            }
            std::vector<SegmentNode>().swap(contour.segments);
        }
    const std::string text = layers.empty() ? std::string() : layers.front().text;
    const bool haveText = !layers.empty();
    std::vector<LayerNode>().swap(layers);
    return layersOfMerged(std::move(shapes), text, haveText, tolerance, search);
}

} // namespace plaquet

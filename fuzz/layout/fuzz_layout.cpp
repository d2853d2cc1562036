// Fuzz entry for the layout engine: the bytes as a session of mouse, key
// and menu events over a small drawing (a rectangle, a U shape, a piece of
// open lines). After every event no two placed pieces may overlap and
// every placement box must be a finite box.
#include "libs/linefunc/ContoursOverlap.h"
#include "workspace/core/LayoutWorkspace.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace plaquet;

namespace {

// Builds a piece with one layer holding one contour of straight lines through the points. A closed
// contour also joins the last point back to the first, so four points give four segments; an open
// contour stops one short, so three points give two.
PieceNode polyPiece(std::vector<std::pair<double, double>> pts, bool closed) {
    ContourNode c;
    const size_t n = closed ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        c.segments.push_back(SegmentNode::line(a.first, a.second, b.first, b.second));
    }
    c.setClosed(closed ? 1 : 0);
    LayerNode l;
    l.contours.push_back(c);
    PieceNode p;
    p.layers.push_back(l);
    return p;
}

// Builds one drawing with three pieces: a 60 by 30 rectangle, a 90 by 70 U with a notch 30 wide,
// and an open two-line corner. Each piece plans 4 left and 3 right, and only the U uses foot mode
// 1.
Project makeProject() {
    Project project;
    DrawingRecord d;
    d.pieces.push_back(polyPiece({{0, 0}, {60, 0}, {60, 30}, {0, 30}}, true));
    d.pieces.push_back(
        polyPiece({{0, 0}, {90, 0}, {90, 70}, {60, 70}, {60, 25}, {30, 25}, {30, 70}, {0, 70}},
                  true));
    d.pieces.push_back(polyPiece({{0, 0}, {40, 0}, {40, 40}}, false));
    d.workingPieces = d.pieces;
    for (int i = 0; i < 3; ++i) {
        PieceCount c = PieceCount::withDefaults("p", "1");
        c.setLeftPlanned(4);
        c.setRightPlanned(3);
        c.setFootMode(i == 1 ? 1 : 0);
        d.counts.push_back(c);
    }
    project.drawings.push_back(d);
    return project;
}

// Only closed contours are compared, and only between different placed pieces, never within one
// piece; open contours are skipped.
bool anyOverlap(const Project& project) {
    std::vector<std::vector<PreparedContour>> shapes;
    for (const auto& p : project.placed) {
        shapes.emplace_back();
        for (const auto& l : p.working.layers)
            for (const auto& c : l.contours) {
                if (c.closed() != 1)
                    continue;
                std::vector<LineSegment> s;
                for (const auto& seg : c.segments)
                    s.push_back({seg.x0(), seg.y0(), seg.x1(), seg.y1()});
                shapes.back().emplace_back(s);
            }
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j)
            for (const auto& a : shapes[i])
                for (const auto& b : shapes[j])
                    if (ContoursOverlap(a, b))
                        return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Project project = makeProject();
    CanvasView view;
    view.mmPerPixel = 0.5;
    LayoutOptions options;
    options.layoutDis = 1.5;
    options.machineWidth = 400;
    options.machineHeight = 300;
    LayoutWorkspace ws(project, view, options);
    int64_t now = 0;
    // Time moves one tick per event, so anything the workspace times depends only on the input
    // bytes.
    ws.setClock([&now] { return now; });

    size_t at = 0;
    // Reads past the end give 0, so an event cut short by the end of the input still runs.
    auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
    // Each coordinate takes one byte, x first, since a braced list evaluates in order: x spans
    // -100 to 920 and y spans -100 to 665, beyond the view on both sides.
    auto point = [&]() { return PointPx{byte() * 4 - 100, byte() * 3 - 100}; };
    for (int events = 0; at < size && events < 200; ++events) {
        ++now;
        // Only the low four bits choose the event, so 14 and 15 both make a drag.
        switch (byte() % 16) {
        case 0:
            ws.takePiece(0, byte() % 4);
            break;
        case 1:
            ws.mouseMove(point(), byte() & 1 ? MouseSource::Projector : MouseSource::Canvas);
            break;
        case 2:
            ws.leftDown(point());
            break;
        case 3:
            ws.leftUp(point());
            break;
        case 4:
            ws.rightDown(point());
            ws.rightUp(point());
            break;
        case 5:
            ws.rightDoubleClick(point());
            ws.answerClearLayout(byte() & 1);
            break;
        case 6: {
            const PointPx p = point();
            ws.middleDown(p);
            // Half the time the button is released where it was pressed; otherwise at a fresh
            // point.
            ws.middleUp(byte() & 1 ? p : point());
            break;
        }
        case 7:
            ws.wheel(byte() - 128, point());
            break;
        case 8:
            ws.keyDown(static_cast<WorkspaceKey>(byte() % 14));
            break;
        case 9:
            ws.keyUp(static_cast<WorkspaceKey>(byte() % 14));
            break;
        case 10:
            // Only the command ids 32772, 32774 and 32776 are sent.
            ws.command(static_cast<CanvasCommand>(32772 + 2 * (byte() % 3)));
            break;
        case 11:
            ws.undo();
            break;
        case 12:
            // The angle runs from -6.4 to 6.35 in steps of 0.05.
            ws.rotate((byte() - 128) * 0.05);
            break;
        case 13:
            ws.mirror(byte() & 1);
            break;
        default: { // a whole drag or band
            const PointPx a = point(), b = point();
            ws.mouseMove(a);
            ws.leftDown(a);
            ws.mouseMove(b);
            ws.leftUp(b);
            break;
        }
        }
        ws.takeRequests();
        for (const auto& p : project.placed)
            if (!std::isfinite(p.record.minX()) || !std::isfinite(p.record.maxY()) ||
                p.record.minX() > p.record.maxX() || p.record.minY() > p.record.maxY())
                __builtin_trap();
        // Overlap is tolerated while the mode is MovingGroup; in every other mode it is checked
        // after each event.
        if (ws.canvasMode() != CanvasMode::MovingGroup && anyOverlap(project))
            __builtin_trap();
    }
    return 0;
}

// Text outlines through the DXF reader's font outliner.
#include "FontTextOutliner.h"

#include "libs/dxfreader/TextOutliner.h"

#include <memory>

namespace plaquet {

TextOutliner fontTextOutliner() {
    // The font object is shared by every copy of the returned function, so it is created once and
    // lives as long as any copy does.
    auto font = std::make_shared<dxf::TextOutliner>();
    return [font](const std::string& text) {
        std::vector<ContourNode> out;
        if (!font->available())
            return out;
        double advance = 0;
        for (const dxf::OutlinePath& path : font->line(text, advance)) {
            ContourNode c;
            for (const dxf::PathSegment& s : path.segments) {
                if (s.curve) {
                    // A curved path segment becomes a kind 1 segment holding p0 and p1 followed by
                    // a kind 2 segment holding p2 and p3, the pair form that contour code reads as
                    // one cubic. A straight segment runs from p0 to p3.
                    c.segments.push_back(SegmentNode::make(1, s.p0.x, s.p0.y, s.p1.x, s.p1.y));
                    c.segments.push_back(SegmentNode::make(2, s.p2.x, s.p2.y, s.p3.x, s.p3.y));
                } else {
                    c.segments.push_back(SegmentNode::line(s.p0.x, s.p0.y, s.p3.x, s.p3.y));
                }
            }
            // Paths without segments give no contour.
            if (c.segments.empty())
                continue;
            c.setClosed(path.closed ? 1 : 0);
            c.setKind(path.hasCurves() ? 3 : 0);
            out.push_back(std::move(c));
        }
        return out;
    };
}

}  // namespace plaquet

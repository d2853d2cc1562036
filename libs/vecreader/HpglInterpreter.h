// Interprets HPGL/1 and the HPGL/2 subset that cutting CAD writes, turning
// plot commands into pen strokes in millimetres.
#pragma once

#include "libs/curvemath/DrawingLimits.h"
#include "libs/vecreader/HpglDrawing.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace plaquet::vec {

class HpglInterpreter {
public:
    /// `unitsPerInch`: plotter units per inch (1016 for the usual 0.025 mm);
    /// values that are not positive and finite fall back to 1016.
    explicit HpglInterpreter(double unitsPerInch);

    /// Reads a whole plot file. Never throws on bad input: what cannot be
    /// understood is skipped and tallied in `HpglDrawing::skipped`.
    HpglDrawing run(std::string_view data);

    /// Upper bound on the points of one drawing, so that a small hostile file
    /// (thousands of tiny circles) cannot demand unbounded memory.
    static constexpr size_t kMaxPoints = curvemath::kMaxDrawingPoints;

private:
    struct Point {
        double x = 0;
        double y = 0;
    };

    void reset();
    /// Interprets one instruction; false when the mnemonic is unknown.
    bool command(char a, char b);
    bool nextNumber(double& v);
    /// Fails the read: the number written from `from` to `to` is too large.
    bool outOfRange(const char* from, const char* to);
    bool nextPeNumber(double& v, bool sevenBit);
    void skipEscape();
    void skipQuotedOrToTerminator();
    void readLabel();
    void readLabelTerminator();
    void polylineEncoded();

    void setScaling(const double* v, int n);
    void updateScaling();
    Point toPlotter(double ux, double uy) const;
    Point toUser(Point plotter) const;
    Point target(double a, double b);
    /// False (the read failed) while damaged PE data has left the pen at
    /// an unknown place.
    bool penKnown();
    const char* damagedPeByte() const;

    /// With the pen down, makes sure a stroke is open at the pen (true); with
    /// the pen up, moves to `to` instead (false).
    bool continueStroke(Point to);
    void moveTo(Point to);
    void lineTo(Point to);
    void curveTo(Point c1, Point c2, Point to);
    void arcAround(Point centerUser, double sweepDeg);
    void circle(double radius);
    void rectangle(double ux, double uy);
    void wedge(double radius, double startDeg, double sweepDeg);
    void appendUserArc(std::vector<HpglPoint>& out, Point centerUser, double radius,
                       double startRad, double sweepRad);
    void addPoint(std::vector<HpglPoint>& out, Point plotter, bool control);
    /// Plotter units to drawing millimetres, turned as RO says.
    HpglPoint toMm(Point plotter, bool control) const;
    void fail(std::string message);
    void finishStroke();
    void emitStroke(HpglStroke&& stroke);
    void emitPolygon();
    void skip(const char* mnemonic);

    double unitsPerInch_;
    const char* begin_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    HpglDrawing out_;
    size_t pointCount_ = 0;

    Point pos_;
    bool penDown_ = false;
    bool penLost_ = false;
    int rotation_ = 0;  // RO: 0, 90, 180 or 270 degrees counter-clockwise
    bool absolute_ = true;
    int pen_ = 1;
    char labelTerminator_ = '\x03';
    bool terminatorPrinted_ = false;

    Point p1_, p2_;
    Point page_{33600, 47520};  // A0 plotter limits in 1/40 mm until PS says otherwise
    bool scaled_ = false;
    double scaleArgs_[7] = {};
    int scaleArgCount_ = 0;
    double sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;

    HpglStroke current_;
    bool polygonMode_ = false;
    std::vector<HpglStroke> polygon_;
    bool polygonEmitted_ = true;
};

}  // namespace plaquet::vec

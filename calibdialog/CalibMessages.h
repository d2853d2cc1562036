// The two messages the calibration library sends to the main window: Qt
// events of types 1064 and 1065, delivered synchronously (sendEvent), so the
// data lives only during the call and the receiver copies what it keeps.
#pragma once

#include <QEvent>

#include <array>
#include <string>

/// Nine cross positions in machine millimetres: cut a cross at each.
inline constexpr int WM_CALIB_CUT_CROSS = 1064;
/// A rectified photograph and the machine area it covers.
inline constexpr int WM_CALIB_IMAGE_READY = 1065;

/// The rectified photograph: full path (UTF-8) and its extent in machine mm.
struct CalibImageInfo {
    std::string path;
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
};

class CalibCutCrossEvent : public QEvent {
public:
    /// x0, y0, x1, y1, ... x8, y8 in mm.
    explicit CalibCutCrossEvent(const std::array<double, 18>& points)
        : QEvent(QEvent::Type(WM_CALIB_CUT_CROSS)), mPoints(points) {}
    const std::array<double, 18>& points() const { return mPoints; }
    int count() const { return 9; }

private:
    std::array<double, 18> mPoints;
};

class CalibImageReadyEvent : public QEvent {
public:
    explicit CalibImageReadyEvent(const CalibImageInfo& info)
        : QEvent(QEvent::Type(WM_CALIB_IMAGE_READY)), mInfo(info) {}
    const CalibImageInfo& info() const { return mInfo; }

private:
    CalibImageInfo mInfo;
};

// Image to screen mapping of the calibration image view: image pixels grow to
// the right and upwards, screen pixels to the right and downwards.
#pragma once

namespace garrow {

struct ViewMapping {
    double imageWidth = 1200, imageHeight = 900;
    int clientWidth = 1, clientHeight = 1;
    double scale = 1;  ///< image pixels per screen pixel
    double visibleWidth = 1, visibleHeight = 1;
    double offsetX = 0, offsetY = 0;  ///< image point at the left and bottom edge

    /// Shows the whole image centred.
    void fit();
    /// Wheel zoom about the client point (mx, my); `in` halves the visible
    /// size, out multiplies it by 1.5. The image point under the cursor stays.
    void zoom(int mx, int my, bool in);
    /// Screen position of an image point, truncated, then moved off the
    /// client border (size or size + 1 -> size - 1, 0 or -1 -> 1).
    int screenX(double x) const;
    int screenY(double y) const;
    /// Image point under a click.
    double imageX(int mx) const { return mx * scale + offsetX; }
    double imageY(int my) const { return (clientHeight - my) * scale + offsetY; }
    /// Half arm of a mark and its hit radius, in image pixels.
    int markHalfArm() const;
};

}  // namespace garrow

// Field access of the placement record.
#include "model/PlacementRecord.h"

#include "model/ByteImage.h"

#include <algorithm>
#include <cstring>

namespace plaquet {

// Copies exactly kSize bytes, then zeroes the link bytes, so whatever the image held there never
// reaches memory.
PlacementRecord PlacementRecord::fromBytes(const unsigned char* image) {
    PlacementRecord r;
    std::memcpy(r.bytes.data(), image, kSize);
    r.clearLinks();
    return r;
}
// The links are the first 8 bytes. The box follows at 8 as four doubles, then four int32 fields at
// 40, 44, 48 and 52, ending at kSize.
void PlacementRecord::clearLinks() {
    std::fill_n(bytes.begin(), 8, 0);
}

double PlacementRecord::minX() const {
    return loadLE<double>(&bytes[8]);
}
double PlacementRecord::minY() const {
    return loadLE<double>(&bytes[16]);
}
double PlacementRecord::maxX() const {
    return loadLE<double>(&bytes[24]);
}
double PlacementRecord::maxY() const {
    return loadLE<double>(&bytes[32]);
}
// The four values are written as given; nothing checks min against max.
void PlacementRecord::setBox(double minX, double minY, double maxX, double maxY) {
    storeLE(&bytes[8], minX);
    storeLE(&bytes[16], minY);
    storeLE(&bytes[24], maxX);
    storeLE(&bytes[32], maxY);
}
int32_t PlacementRecord::drawingIndex() const {
    return loadLE<int32_t>(&bytes[40]);
}
void PlacementRecord::setDrawingIndex(int32_t v) {
    storeLE(&bytes[40], v);
}
int32_t PlacementRecord::pieceIndex() const {
    return loadLE<int32_t>(&bytes[44]);
}
void PlacementRecord::setPieceIndex(int32_t v) {
    storeLE(&bytes[44], v);
}
int32_t PlacementRecord::foot() const {
    return loadLE<int32_t>(&bytes[48]);
}
void PlacementRecord::setFoot(int32_t v) {
    storeLE(&bytes[48], v);
}
int32_t PlacementRecord::reserved() const {
    return loadLE<int32_t>(&bytes[52]);
}
void PlacementRecord::setReserved(int32_t v) {
    storeLE(&bytes[52], v);
}

} // namespace plaquet

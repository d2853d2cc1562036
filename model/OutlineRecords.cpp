// Typed access to the outline record images at their fixed offsets.
#include "model/OutlineRecords.h"

#include "model/ByteImage.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace plaquet {

namespace {

// Zeroes the four bytes starting at offset, one link field.
template <size_t N> void zero(std::array<unsigned char, N>& b, size_t offset) {
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(offset), 4, 0);
}

// Copies exactly R::kSize bytes from image, so the caller must supply that many. The links are
// then zeroed so a loaded record carries no pointer values from the exchange image.
template <typename R> R recordFrom(const unsigned char* image) {
    R r;
    std::memcpy(r.bytes.data(), image, R::kSize);
    r.clearLinks();
    return r;
}

} // namespace

// SegmentNode accessors are inline in the header (they run per segment in
// every pass over a ring).
SegmentNode SegmentNode::fromBytes(const unsigned char* image) {
    // SegmentNode::clearLinks zeroes bytes 56 to 63 after the copy.
    return recordFrom<SegmentNode>(image);
}

// ContourNode: closed@0 u32, kind@4 u32, box@8,16,32,40, mark@48, links@56,64,68.
uint32_t ContourNode::closed() const {
    return loadLE<uint32_t>(&bytes[0]);
}
void ContourNode::setClosed(uint32_t closed) {
    storeLE(&bytes[0], closed);
}
uint32_t ContourNode::kind() const {
    return loadLE<uint32_t>(&bytes[4]);
}
void ContourNode::setKind(uint32_t kind) {
    storeLE(&bytes[4], kind);
}
double ContourNode::minX() const {
    return loadLE<double>(&bytes[8]);
}
double ContourNode::minY() const {
    return loadLE<double>(&bytes[16]);
}
double ContourNode::maxX() const {
    return loadLE<double>(&bytes[32]);
}
double ContourNode::maxY() const {
    return loadLE<double>(&bytes[40]);
}
// The box fields are not contiguous: bytes 24 to 31, between minY and maxX, keep whatever was
// read.
void ContourNode::setBox(double minX, double minY, double maxX, double maxY) {
    storeLE(&bytes[8], minX);
    storeLE(&bytes[16], minY);
    storeLE(&bytes[32], maxX);
    storeLE(&bytes[40], maxY);
}
double ContourNode::mark() const {
    return loadLE<double>(&bytes[48]);
}
void ContourNode::setMark(double mark) {
    storeLE(&bytes[48], mark);
}
// A curve counts only when a kCurveStart segment is immediately followed by a kCurveEnd; a lone
// half, or one separated by another segment, does not. Contours with zero or one segment have
// none.
bool ContourNode::hasCurves() const {
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        if (segments[i].kind() == SegmentNode::kCurveStart &&
            segments[i + 1].kind() == SegmentNode::kCurveEnd)
            return true;
    return false;
}
ContourNode ContourNode::fromBytes(const unsigned char* image) {
    return recordFrom<ContourNode>(image);
}
// Only these link fields are zeroed; every other byte of the image stays as read, so bytes that
// are not interpreted survive a round trip.
void ContourNode::clearLinks() {
    zero(bytes, 56);
    zero(bytes, 64);
    zero(bytes, 68);
}

// LayerNode: ordinal@0 u16, colour@4 u32, exported mark@20 i16, source
// index@22 i16, text@48, links@56,60,64.
uint16_t LayerNode::ordinal() const {
    return loadLE<uint16_t>(&bytes[0]);
}
void LayerNode::setOrdinal(uint16_t ordinal) {
    storeLE(&bytes[0], ordinal);
}
uint32_t LayerNode::color() const {
    return loadLE<uint32_t>(&bytes[4]);
}
void LayerNode::setColor(uint32_t color) {
    storeLE(&bytes[4], color);
}
int16_t LayerNode::exportedMark() const {
    return loadLE<int16_t>(&bytes[20]);
}
void LayerNode::setExportedMark(int16_t mark) {
    storeLE(&bytes[20], mark);
}
int16_t LayerNode::sourceIndex() const {
    return loadLE<int16_t>(&bytes[22]);
}
void LayerNode::setSourceIndex(int16_t index) {
    storeLE(&bytes[22], index);
}
LayerNode LayerNode::fromBytes(const unsigned char* image) {
    return recordFrom<LayerNode>(image);
}
// Besides the three link fields, this also zeroes the four bytes at offset 48, where the layout
// places text.
void LayerNode::clearLinks() {
    zero(bytes, 48);
    zero(bytes, 56);
    zero(bytes, 60);
    zero(bytes, 64);
}

// PieceNode: name@0 char[60], links@60,64,68.
std::string PieceNode::name() const {
    return std::string(fieldText(reinterpret_cast<const char*>(bytes.data()), kNameSize));
}
// Only the first kNameSize bytes are written; the link fields after them are left alone.
void PieceNode::setName(std::string_view narrow) {
    storeNarrowField(narrow, reinterpret_cast<char*>(bytes.data()), kNameSize);
}
PieceNode PieceNode::fromBytes(const unsigned char* image) {
    return recordFrom<PieceNode>(image);
}
void PieceNode::clearLinks() {
    zero(bytes, 60);
    zero(bytes, 64);
    zero(bytes, 68);
}

} // namespace plaquet

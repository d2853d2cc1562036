// Field access of the quantity record.
#include "model/PieceCount.h"

#include "model/ByteImage.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace plaquet {

namespace {
// Byte offsets within the record: the name fills bytes 0 to 119, the size text 120 to 179, and the
// six int32 fields sit at 180 to 203, ending exactly at kSize.
constexpr size_t kSizeTextOffset = 120;
constexpr size_t kLeftPlanned = 180, kLeftCompleted = 184, kRightPlanned = 188,
                 kRightCompleted = 192, kFootMode = 196, kHidden = 200;

// The subtraction is done in 64 bits, so no pair of int32 values can overflow it, and the result
// is clamped at zero: planned 10 and completed 12 give 0, while planned 10 and completed 3 give 7.
int64_t remaining(int32_t planned, int32_t completed) {
    return std::max<int64_t>(0, int64_t{planned} - completed);
}
} // namespace

// The record starts as an all-zero image, so both completed counts and the hidden field stay 0.
// Only the name, the size text, the two planned counts and the foot mode are written.
PieceCount PieceCount::withDefaults(std::string_view narrowName, std::string_view narrowSize) {
    PieceCount c;
    c.setName(narrowName);
    c.setSizeText(narrowSize);
    c.setLeftPlanned(10);
    c.setRightPlanned(10);
    c.setFootMode(kFootModeLeft);
    return c;
}

// Copies exactly kSize bytes, so the caller must supply at least that many.
PieceCount PieceCount::fromBytes(const unsigned char* image) {
    PieceCount c;
    std::memcpy(c.bytes.data(), image, kSize);
    return c;
}

std::string PieceCount::name() const {
    return std::string(fieldText(reinterpret_cast<const char*>(bytes.data()), kNameSize));
}
void PieceCount::setName(std::string_view narrow) {
    storeNarrowField(narrow, reinterpret_cast<char*>(bytes.data()), kNameSize);
}
std::string PieceCount::sizeText() const {
    return std::string(
        fieldText(reinterpret_cast<const char*>(bytes.data() + kSizeTextOffset), kSizeTextSize));
}
void PieceCount::setSizeText(std::string_view narrow) {
    storeNarrowField(narrow, reinterpret_cast<char*>(bytes.data() + kSizeTextOffset),
                     kSizeTextSize);
}

// Every count is read from and written to the byte image in place, so the record can always be
// written out whole.
int32_t PieceCount::leftPlanned() const {
    return loadLE<int32_t>(&bytes[kLeftPlanned]);
}
void PieceCount::setLeftPlanned(int32_t v) {
    storeLE(&bytes[kLeftPlanned], v);
}
int32_t PieceCount::leftCompleted() const {
    return loadLE<int32_t>(&bytes[kLeftCompleted]);
}
void PieceCount::setLeftCompleted(int32_t v) {
    storeLE(&bytes[kLeftCompleted], v);
}
int32_t PieceCount::rightPlanned() const {
    return loadLE<int32_t>(&bytes[kRightPlanned]);
}
void PieceCount::setRightPlanned(int32_t v) {
    storeLE(&bytes[kRightPlanned], v);
}
int32_t PieceCount::rightCompleted() const {
    return loadLE<int32_t>(&bytes[kRightCompleted]);
}
void PieceCount::setRightCompleted(int32_t v) {
    storeLE(&bytes[kRightCompleted], v);
}
int32_t PieceCount::footMode() const {
    return loadLE<int32_t>(&bytes[kFootMode]);
}
void PieceCount::setFootMode(int32_t v) {
    storeLE(&bytes[kFootMode], v);
}
int32_t PieceCount::hidden() const {
    return loadLE<int32_t>(&bytes[kHidden]);
}
void PieceCount::setHidden(int32_t v) {
    storeLE(&bytes[kHidden], v);
}

int64_t PieceCount::leftRemaining() const {
    return remaining(leftPlanned(), leftCompleted());
}
int64_t PieceCount::rightRemaining() const {
    return remaining(rightPlanned(), rightCompleted());
}
// Any foot mode other than kFootModeRight, including kFootModeOff and out-of-range values, shows
// the left foot's count.
int32_t PieceCount::displayedCompleted() const {
    return footMode() == kFootModeRight ? rightCompleted() : leftCompleted();
}

} // namespace plaquet

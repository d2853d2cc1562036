// Checking and applying the companion's calibration block.
#include "CompanionReceiver.h"

#include <cmath>
#include <cstdio>

namespace plaquet {

// Checks run from the cheapest to the most costly: the size bounds first, then the fixed block's
// fields, then the exact length, then the full decode and each grid cell. Any failure returns with
// only `error` set and `data` left empty, so callers test `data`, not `error`.
CalibrationMessage decodeCalibrationMessage(std::string_view bytes) {
    CalibrationMessage m;
    // Each early exit goes through here: the reason is stored in `m` and `m` is returned with
    // `data` still empty.
    auto refuse = [&](std::string why) {
        m.error = std::move(why);
        return m;
    };
    // fromBytes reads a whole fixed block, so at least kSize bytes must be present before it is
    // called.
    if (bytes.size() < ProjectorCalibration::kSize)
        return refuse("too short: " + std::to_string(bytes.size()) + " bytes, the block is 96");
    // Anything larger than a block plus the largest allowed grid is refused before any count in it
    // is read.
    if (bytes.size() > kMaxCalibrationMessageBytes)
        return refuse("too long: " + std::to_string(bytes.size()) + " bytes, at most " +
                      std::to_string(kMaxCalibrationMessageBytes));
    auto block =
        ProjectorCalibration::fromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
    // The counts are signed 32-bit values taken from the bytes; a negative one is refused by its
    // name.
    const std::pair<const char*, int32_t> counts[] = {
        {"tile columns", block.tileColumns}, {"tile rows", block.tileRows},
        {"tile width", block.tileWidth},     {"tile height", block.tileHeight},
        {"grid columns", block.gridColumns}, {"grid rows", block.gridRows}};
    for (const auto& [name, value] : counts)
        if (value < 0)
            return refuse(std::string("negative ") + name + ": " + std::to_string(value));
    // A NaN fails every comparison, so `<= 0` alone would let it through; isfinite catches NaN and
    // infinities first.
    if (!std::isfinite(block.workWidthMm) || !std::isfinite(block.workHeightMm) ||
        block.workWidthMm <= 0 || block.workHeightMm <= 0)
        return refuse("work area is not a positive size");
    if (!std::isfinite(block.offsetXMm) || !std::isfinite(block.offsetYMm))
        return refuse("millimetre offset is not a number");
    uint64_t cells = block.claimedCells();
    // The cap comes before the multiplication below, so `expected` never exceeds
    // kMaxCalibrationMessageBytes.
    if (cells > kMaxCalibrationCells)
        return refuse("grid of " + std::to_string(cells) + " cells, at most " +
                      std::to_string(kMaxCalibrationCells));
    // Example: a block announcing 10 cells needs exactly kSize + 10 * CalibrationCell::kSize
    // bytes. Missing or trailing bytes are both refused.
    size_t expected = ProjectorCalibration::kSize + cells * CalibrationCell::kSize;
    if (bytes.size() != expected)
        return refuse(std::to_string(bytes.size()) + " bytes, but the block announces " +
                      std::to_string(cells) + " grid cells (" + std::to_string(expected) +
                      " bytes)");
    auto data = decodeProjectorCalibration(bytes);
    if (!data)
        return refuse("undecodable block");
    // Each cell's four millimetre values must be finite, or the whole message is refused.
    for (const auto& c : data->grid)
        if (!std::isfinite(c.x0Mm) || !std::isfinite(c.y0Mm) || !std::isfinite(c.x1Mm) ||
            !std::isfinite(c.y1Mm))
            return refuse("grid cell with a millimetre value that is not a number");
    m.data = std::move(data);
    return m;
}

CompanionReceiver::CompanionReceiver(MachineParameters& machine, std::string paraDatPath)
    : mMachine(machine), mParaDatPath(std::move(paraDatPath)) {}

void CompanionReceiver::log(const std::string& line) const {
    if (onLog)
        onLog(line);
    else
        std::fprintf(stderr, "companion: %s\n", line.c_str());
}

// Order: decode, replace the calibration, write para.dat, fill the update, notify. A message of
// another type returns 0 without logging or calling onRefused.
int32_t CompanionReceiver::handle(uint32_t type, std::string_view bytes) {
    if (type != kCompanionCalibration)
        return 0;
    CalibrationMessage m = decodeCalibrationMessage(bytes);
    if (!m.data) {
        log("calibration block refused: " + m.error);
        if (onRefused)
            onRefused(m.error);
        return 0;
    }
    // The calibration is replaced only after every check has passed, so a refused message leaves
    // mMachine untouched.
    mMachine.calibration = std::move(*m.data);
    // The flag is only ever set here, never cleared: a block without a grid keeps the previous
    // availability.
    if (mMachine.calibration.hasGrid())
        mMachine.projectionAvailable = true;

    CalibrationUpdate u;
    // A failed write neither undoes the in-memory change nor changes the result of 1; the reason
    // goes to the window in saveError.
    u.saveError = mMachine.save(mParaDatPath);
    if (!u.saveError.empty())
        log("calibration block applied, but para.dat was not written: " + u.saveError);
    u.workWidthMm = mMachine.workWidthMm();
    u.workHeightMm = mMachine.workHeightMm();
    u.projectionAvailable = mMachine.projectionAvailable;
    // showProjector always equals projectionAvailable, so the caption is chosen with both flags
    // the same.
    u.showProjector = mMachine.projectionAvailable;
    u.showProjectionTextId = showProjectionTextId(u.projectionAvailable, u.showProjector);
    if (onCalibration)
        onCalibration(u);
    return 1;
}

} // namespace plaquet

// The flat form of a piece ring, as stored in project files: counts as u32
// little-endian, each record as its whole image with zero link fields.
//   pieces; per piece: 72 bytes, layers; per layer: 68 bytes, contours;
//   per contour: 72 bytes, segments, then 64 bytes per segment.
#pragma once

#include "model/ByteReader.h"
#include "model/OutlineRecords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plaquet {

/// Bytes the ring takes when written: 4 + 76 per piece + 72 per layer + 76
/// per contour + 64 per segment.
uint64_t serialisedSize(const PieceRing& ring);
/// Bytes of one piece within a ring (76 + its layers, contours and segments).
uint64_t serialisedSize(const PieceNode& piece);

/// Writers into a buffer the caller sized with serialisedSize; each returns
/// the position after what it wrote.
char* writeU32(char* p, uint32_t v);
char* writePiece(char* p, const PieceNode& piece);
char* writeRing(char* p, const PieceRing& ring);

/// Appends the flat form of `ring` to `out`.
void appendRing(std::string& out, const PieceRing& ring);
std::string serialiseRing(const PieceRing& ring);

/// Reads one ring at the reader's position into `out`. Every count is checked
/// against the bytes that remain before anything is allocated. On failure
/// returns false with a reason in `error`; `out` is then unspecified.
bool readRing(ByteReader& in, PieceRing& out, std::string& error);
/// As above, handing each piece to `onPiece` as soon as it is complete, so a
/// caller can derive what it needs while the piece is still in the cache.
bool readRing(ByteReader& in, PieceRing& out, std::string& error,
              const std::function<void(const PieceNode&)>& onPiece);
/// The whole of `bytes` must be one ring.
bool deserialiseRing(std::string_view bytes, PieceRing& out, std::string& error);

} // namespace plaquet

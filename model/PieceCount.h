// The quantities of one imported piece: a 204-byte record written whole into
// project files, with its name, size text, planned and completed counts per
// foot, foot mode and hidden flag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plaquet {

struct PieceCount {
    static constexpr size_t kSize = 204;
    static constexpr size_t kNameSize = 120;
    static constexpr size_t kSizeTextSize = 60;

    /// Foot modes: left/right layout off, or on with the next placement
    /// counting for the left or for the right foot.
    static constexpr int32_t kFootModeOff = 0;
    static constexpr int32_t kFootModeLeft = 1;
    static constexpr int32_t kFootModeRight = 2;

    std::array<unsigned char, kSize> bytes{};

    /// A record with the import defaults: 10 planned per foot, none completed,
    /// foot mode 1, shown.
    static PieceCount withDefaults(std::string_view narrowName, std::string_view narrowSize);
    static PieceCount fromBytes(const unsigned char* image);

    /// Narrow (code-page) texts, up to the first NUL.
    std::string name() const;
    void setName(std::string_view narrow);
    std::string sizeText() const;
    void setSizeText(std::string_view narrow);

    int32_t leftPlanned() const;
    void setLeftPlanned(int32_t v);
    int32_t leftCompleted() const;
    void setLeftCompleted(int32_t v);
    int32_t rightPlanned() const;
    void setRightPlanned(int32_t v);
    int32_t rightCompleted() const;
    void setRightCompleted(int32_t v);
    int32_t footMode() const;
    void setFootMode(int32_t v);
    int32_t hidden() const;
    void setHidden(int32_t v);

    /// Planned minus completed, never below 0.
    int64_t leftRemaining() const;
    int64_t rightRemaining() const;
    /// The completed count shown for the piece: the right foot's in foot mode
    /// 2, else the left foot's.
    int32_t displayedCompleted() const;

    bool operator==(const PieceCount&) const = default;
};

} // namespace plaquet

// The program's accessor for one ini file, with the value conventions of
// layout_cfg.ini (integers wrap like unsigned 32-bit, flags accept yes/true).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

class CIni {
public:
    CIni() = default;
    explicit CIni(std::string path) : mPath(std::move(path)) {}
    virtual ~CIni() = default;

    void SetPath(std::string path) { mPath = std::move(path); }
    const std::string& Path() const { return mPath; }

    /// Whole value, or `def` when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    /// Decimal read as unsigned 32-bit, so "-1" comes back as -1; empty or
    /// missing gives `def`. Only the first 64 characters are looked at.
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t def) const;
    /// "true"/"yes" (any case) or a non-zero integer give 1, any other
    /// non-empty value 0, empty or missing `def`.
    int32_t ReadFlag(std::string_view section, std::string_view key, int32_t def) const;
    /// Leading decimal number; empty or missing gives `def`.
    double ReadReal(std::string_view section, std::string_view key, double def) const;

    bool WriteInt(std::string_view section, std::string_view key, int32_t value) const;
    bool WriteReal(std::string_view section, std::string_view key, double value) const;
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool DeleteSection(std::string_view section) const;

    /// The section as "key=value" entries, each followed by NUL, the whole
    /// list ended by a second NUL (the double-NUL list of the Windows API).
    std::string ReadSection(std::string_view section) const;
    /// Key names of a section with surrounding blanks removed.
    std::vector<std::string> ReadKeyNames(std::string_view section) const;

    /// The value conventions on their own, for values read from elsewhere.
    static int32_t ParseInt(std::string_view value, int32_t def);
    static int32_t ParseFlag(std::string_view value, int32_t def);
    static double ParseReal(std::string_view value, double def);
    static std::string FormatReal(double value);  // "%f"

private:
    std::string mPath;
};

}  // namespace plaquet

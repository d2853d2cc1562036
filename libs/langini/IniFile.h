// Ini access for the shared libraries (camera manager, calibration core and
// calibration dialog): one object per file, created where it is used.
#pragma once

#include <string>

namespace langini {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path) : mPath(std::move(path)) {}

    void SetPath(std::string path) { mPath = std::move(path); }
    const std::string& Path() const { return mPath; }

    /// The value in the given radix, or `def` when the key is missing or
    /// holds no number.
    long ReadInt(const std::string& section, const std::string& key, long def,
                 int radix = 10) const;
    double ReadDouble(const std::string& section, const std::string& key, double def) const;
    bool WriteInt(const std::string& section, const std::string& key, long value,
                  int radix = 10) const;
    /// `precision` significant digits; -1 writes the shortest text that reads
    /// back to the same double.
    bool WriteDouble(const std::string& section, const std::string& key, double value,
                     int precision = -1) const;
    bool DeleteSection(const std::string& section) const;

private:
    std::string mPath;
};

}  // namespace langini

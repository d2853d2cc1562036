// Ini access for the shared libraries (camera manager, calibration core and
// calibration dialog): one object per file, created where it is used.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace plaquet {
class IniDocument;
}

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

    /// From here on, writes and deletions collect in memory (reads still see
    /// the file); CommitBatch() writes them in one atomic file write. A record
    /// of many keys is then one write instead of one per key.
    void BeginBatch() const;
    /// Writes the collected changes; false when the file cannot be written.
    /// Without a batch, true and nothing happens.
    bool CommitBatch() const;

    /// From here on, reads come from one reading of the file, looked up by
    /// key instead of re-reading and scanning the file for each key (a
    /// record of thousands of keys read key by key was quadratic in the file
    /// size). EndRead() goes back to reading the file each time.
    void BeginRead() const;
    void EndRead() const;

private:
    struct ReadCache;
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // Load the document to change: the batch's, else the file's.
    template <class Change> bool change(Change&& apply) const;

    std::string mPath;
    mutable std::shared_ptr<plaquet::IniDocument> mBatch;
    mutable std::shared_ptr<ReadCache> mRead;
};

}  // namespace langini

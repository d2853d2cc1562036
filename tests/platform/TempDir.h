// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>

namespace plaquet::test {

// Owns one folder created by mkdtemp and deletes it, with everything inside, when the TempDir goes
// away. It cannot be copied, so the folder is removed only once.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plaquet-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place inside tmpl. If it fails, mPath is left empty.
        mPath = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return mPath; }
    // Only joins the folder and the name; it does not check that the file exists.
    std::string file(const std::string& name) const { return mPath + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // Reads the whole file in binary mode. A missing file gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string mPath;
};

}  // namespace plaquet::test

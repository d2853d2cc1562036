// The program's drawing readers behind the import's reader table.
#include "io/core/DrawingReaders.h"

#include "libs/dxfreader/DxfReader.h"

namespace plaquet {

namespace {

DrawingReadResult readDxf(const std::string& path, const Settings& s) {
    dxf::DxfReader reader;
    reader.enableTextOutput(s.dxf_txt != 0);
    reader.setParameter(dxf::DxfReader::kParamGroup, 0, s.auto_group);
    reader.setParameter(dxf::DxfReader::kParamCombineLine, 0, s.combine_line);
    int count = reader.parseFile(std::filesystem::path(path));
    reader.setParameter(dxf::DxfReader::kParamGroup, 0, 0);
    if (count <= 0)
        return {false, reader.error().empty() ? path + ": no pieces found" : reader.error(), {}};
    return {true, {}, reader.pieces()};
}

}  // namespace

// PLT and AI join the table when their readers are part of the build.
DrawingReaders DrawingReaders::standard() { return {readDxf, {}, {}}; }

}  // namespace plaquet

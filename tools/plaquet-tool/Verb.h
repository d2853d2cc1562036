// Verbs of plaquet-tool register themselves here; each lives in its own
// verb_*.cpp file, so new verbs need no edit elsewhere.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace plaquet::tool {

/// Thrown for bad input: main prints the message as one line on stderr and
/// exits with code 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using VerbFn = std::function<int(const std::vector<std::string>& args)>;

struct VerbInfo {
    VerbFn run;
    std::string usage;
};

std::map<std::string, VerbInfo>& verbs();

struct RegisterVerb {
    RegisterVerb(const std::string& name, std::string usage, VerbFn fn) {
        verbs()[name] = VerbInfo{std::move(fn), std::move(usage)};
    }
};

}  // namespace plaquet::tool

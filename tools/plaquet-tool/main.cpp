// plaquet-tool: support and integration verbs that print JSON.
#include "Verb.h"
#include "platform/LargePages.h"

#include <cstdio>
#include <exception>
#include <new>

namespace plaquet::tool {
// A function-local static, so RegisterVerb objects in other files can fill the table during static
// initialisation.
std::map<std::string, VerbInfo>& verbs() {
    static std::map<std::string, VerbInfo> table;
    return table;
}
}  // namespace plaquet::tool

int main(int argc, char** argv) {
    plaquet::useLargeHeapPages(argv);
    using namespace plaquet::tool;
    // With no verb or an unknown one, prints the usage of every registered verb in name order and
    // exits with 1.
    if (argc < 2 || !verbs().count(argv[1])) {
        std::fprintf(stderr, "usage: plaquet-tool VERB ...; verbs:\n");
        for (const auto& [name, info] : verbs())
            std::fprintf(stderr, "  plaquet-tool %s\n", info.usage.c_str());
        return 1;
    }
    // The verb receives only the arguments after its own name.
    std::vector<std::string> args(argv + 2, argv + argc);
    // ToolError is caught before std::exception, which it derives from. Every exception path falls
    // through to return 1.
    try {
        return verbs()[argv[1]].run(args);
    } catch (const ToolError& e) {
        std::fprintf(stderr, "plaquet-tool: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "plaquet-tool: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plaquet-tool: %s\n", e.what());
    }
    return 1;
}

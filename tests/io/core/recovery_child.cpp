// A program that keeps a project with unsaved changes and writes its
// recovery copy over and over, the way the main window's timer does, until
// it is killed. "clean" mode stops after the first copy and exits as the
// program does at a clean exit. Usage: recovery_child FOLDER [clean]
#include "LayoutOutputFixtures.h"
#include "io/core/RecoveryWriter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

using namespace plaquet;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const bool clean = argc > 2 && std::strcmp(argv[2], "clean") == 0;
    Project project = test::placedProject({{test::rectPiece("a", 100, 50), "鞋面", 10, 20},
                                           {test::rectPiece("b", 60, 60), "tab", 300, 40}});
    RecoveryWriter writer{RecoveryStore(argv[1])};
    writer.submit(project, "/data/jobs/evening.plq", std::time(nullptr));
    writer.waitIdle();
    if (!writer.lastError().empty()) {
        std::fprintf(stderr, "%s\n", writer.lastError().c_str());
        return 1;
    }
    std::printf("written\n");
    std::fflush(stdout);
    if (clean) {
        writer.discard();
        return 0;
    }
    for (;;) {
        writer.submit(project, "/data/jobs/evening.plq", std::time(nullptr));
        writer.waitIdle();
    }
}

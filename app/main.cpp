// Entry point of MorvanePlaquet.
#include "CPlaquetApp.h"
#include "platform/LargePages.h"
#include "platform/qt/PlatformWarnings.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Called first, before QApplication exists and starts allocating.
    plaquet::useLargeHeapPages(argv);
    QApplication app(argc, argv);
    plaquet::quietPlatformCapabilityWarnings();
    // The value Run returns becomes the exit code.
    return plaquet::CPlaquetApp().Run();
}

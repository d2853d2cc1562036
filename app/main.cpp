// Entry point of MorvanePlaquet.
#include "CPlaquetApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return plaquet::CPlaquetApp().Run();
}

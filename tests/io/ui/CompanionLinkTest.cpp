// The companion link on the event loop, against a real plaquet-companion:
// blocks handled as they arrive, and the companion's end noticed.
#include "io/ui/CompanionLink.h"

#include "../../tools/SimulatorProcess.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

// Announcing fails until a companion runs. Afterwards its answer, a resent block and its exit each
// arrive as signals.
TEST(CompanionLink, AnnouncementResendAndLossReachTheWindowAsSignals) {
    test::TempDir dir;
    MachineParameters machine;
    machine.load(dir.file("para.dat"));
    CompanionLink link(machine, dir.file("para.dat"), dir.file(kCompanionSocketName));
    EXPECT_FALSE(link.announce()) << "no companion yet";

    // A companion with a 1300 x 950 work area and a 3 x 3 grid, matching the values checked below.
    test::Simulator sim(dir, {"--work", "1300x950", "--grid", "3x3"});
    QSignalSpy applied(&link, &CompanionLink::calibrationApplied);
    QSignalSpy lost(&link, &CompanionLink::companionLost);
    ASSERT_TRUE(link.announce());
    // The first calibration is handled synchronously, inside announce().
    ASSERT_EQ(applied.size(), 1) << "the answer arrives before announce() returns";
    auto update = applied.at(0).at(0).value<CalibrationUpdate>();
    EXPECT_DOUBLE_EQ(update.workWidthMm, 1300.0);
    EXPECT_TRUE(update.showProjector);
    EXPECT_EQ(update.showProjectionTextId, 100029);

    // SIGUSR1 makes the companion resend its block. Handling it through the event loop fills all
    // nine grid points.
    sim.signal(SIGUSR1);
    EXPECT_TRUE(applied.wait(5000)) << "resent block handled from the event loop";
    EXPECT_EQ(machine.calibration.grid.size(), 9u);

    // Stopping the companion must raise companionLost, after which it can no longer be found.
    sim.stop();
    EXPECT_TRUE(lost.wait(5000));
    EXPECT_FALSE(link.findCompanion());
}

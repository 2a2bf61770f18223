// corvix-sim started by a script in the background, its input closed, serves until a signal or
// the "quit" command ends it.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <csignal>

using corvix::test::CliRun;
using corvix::test::RunCorvix;
using corvix::test::SimulatorProcess;

namespace {

TEST(SimulatorLifetimeCli, ServesWithItsInputClosedUntilToldToEnd)
{
    // Each case names a way to end the simulator, says whether its input is closed first, and
    // gives the stop action; "quit" keeps input open because the command goes through it.
    const struct {
        const char* name;
        bool inputClosed;
        void (*stop)(QProcess&);
    } cases[] = {
        {"SIGTERM", true, [](QProcess& process) { process.terminate(); }},
        {"SIGINT", true, [](QProcess& process) { ::kill(pid_t(process.processId()), SIGINT); }},
        {"quit", false, [](QProcess& process) { process.write("quit\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorProcess simulator;
        // An ASSERT failure returns from the whole test, so later cases are skipped too.
        ASSERT_FALSE(simulator.endpoint.isEmpty());
        if (c.inputClosed) {
            // Closing input before the request shows that end of input alone does not stop
            // serving.
            simulator.process.closeWriteChannel();
        }
        const CliRun run =
            RunCorvix(simulator.driverOptions() +
                      QStringList{QStringLiteral("request"), QStringLiteral("5"),
                                  QStringLiteral("0x0E"), QStringLiteral("20 01 24 01 30 01")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The simulator must still run after serving, so only the stop action can end it.
        EXPECT_EQ(simulator.process.state(), QProcess::Running);
        c.stop(simulator.process);
        // Waits up to 3000 ms; a timeout skips the remaining cases.
        ASSERT_TRUE(simulator.process.waitForFinished(3000));
        EXPECT_EQ(simulator.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(simulator.process.exitCode(), 0);
    }
}

}  // namespace

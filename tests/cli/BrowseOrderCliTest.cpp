// "corvix online browse" lists the nodes by MAC ID whatever order their answers take. The
// gateway driver asks many MAC IDs at once through the simulator's EtherNet/IP bridge, so the
// absent nodes, which answer only when their wait ends, come in last.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using corvix::test::CliRun;
using corvix::test::RunCorvix;
using corvix::test::SimulatorProcess;

namespace {

QList<int> MacIdsOfText(const QString& out)
{
    QList<int> macIds;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        macIds.append(line.section(u':', 0, 0).trimmed().toInt());
    }
    return macIds;
}

QList<int> MacIdsOfJson(const QString& out)
{
    QList<int> macIds;
    for (const QJsonValue& record : QJsonDocument::fromJson(out.toUtf8()).array()) {
        macIds.append(record.toObject()[QStringLiteral("mac")].toInt());
    }
    return macIds;
}

TEST(BrowseOrderCli, NodesAreListedByMacId)
{
    SimulatorProcess simulator({QStringLiteral("--enip"), QStringLiteral("127.0.0.1:0")});
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    const QString settings = QStringLiteral("EtherNet/IP,127.0.0.1,%1,02 00,1000")
                                 .arg(simulator.endpoint.section(u':', 1, 1));
    QList<int> everyMacId;
    for (int mac = 0; mac < 64; ++mac) {
        everyMacId.append(mac);
    }
    const struct {
        QStringList options;
        QList<int> (*macIds)(const QString&);
    } cases[] = {
        {{}, MacIdsOfText},
        {{QStringLiteral("--json")}, MacIdsOfJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run =
            RunCorvix(QStringList{QStringLiteral("online"), QStringLiteral("--driver"),
                                  QStringLiteral("GatewayDriver"), QStringLiteral("--settings"),
                                  settings, QStringLiteral("browse")} +
                      c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(c.macIds(run.out), everyMacId) << run.out.toStdString();
    }
}

}  // namespace

#pragma once

// The benchmark network: a network file of 64 devices whose EDS files have 500 parameters each,
// two of them scanners (DNS100 at MAC ID 0, DNS200 at MAC ID 1), in a library folder of its
// own. Generated once per benchmark program.

#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "scanner/ScanListMapping.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace corvix::bench {

inline QByteArray FiveHundredParameterEds(int productCode)
{
    QByteArray eds =
        "[File]\nDescText=\"bench\";\n[Device]\nVendCode=1313;\nProdType=7;\n"
        "ProdCode=" +
        QByteArray::number(productCode) +
        ";\nMajRev=1;\nMinRev=1;\nProdName=\"Bench device\";\n[ParamClass]\n"
        "MaxInst=500;\nDescriptor=0x0E;\n[Params]\n";
    for (int i = 1; i <= 500; ++i) {
        eds += "Param" + QByteArray::number(i) + "=0,6,\"20 0F 24 " +
               QByteArray::number(i % 256, 16).rightJustified(2, '0').toUpper() +
               " 30 01\",0x0000,0xC7,2,\"Parameter " + QByteArray::number(i) +
               "\",\"\",\"\",0,1000,5,1,1,1,0,0,0,0,0;\n";
    }
    return eds;
}

struct BenchNetwork {
    static constexpr int DeviceCount = 64;
    static constexpr int ParametersPerDevice = 500;

    QTemporaryDir folder;
    QString path;
    BenchNetwork()
    {
        QDir(folder.path()).mkpath(QStringLiteral("eds"));
        auto store = [&](const QString& key, const QByteArray& text) {
            QFile file(folder.filePath(QStringLiteral("eds/") + key + QStringLiteral(".eds")));
            file.open(QIODevice::WriteOnly);
            file.write(corvix::NormaliseEdsText(text));
        };
        for (int code = 1; code <= 62; ++code) {
            store(QStringLiteral("1313_7_%1_1").arg(code), FiveHundredParameterEds(code));
        }
        for (const char* name : {"Velmora_DNS100_Scanner.eds", "Velmora_DNS200_Scanner.eds"}) {
            QFile in(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(name));
            in.open(QIODevice::ReadOnly);
            store(QLatin1String(name).contains(QLatin1String("100")) ? "1313_12_100_1"
                                                                     : "1313_12_200_2",
                  in.readAll());
        }
        corvix::TDeviceNetWork network(folder.path());
        network.AddDevice(0, 1313, 12, 100, 1, QString());
        network.AddDevice(1, 1313, 12, 200, 2, QString());
        for (int code = 1; code <= 62; ++code) {
            network.AddDevice(code + 1, 1313, 7, code, 1, QString());
        }
        path = folder.filePath(QStringLiteral("bench.net"));
        corvix::WriteLinesToFile(path, network.SaveToLines());
    }
};

inline BenchNetwork& TheBenchNetwork()
{
    static BenchNetwork network;
    return network;
}

// The benchmark network as loaded from its file, with the scan lists filled: the first scanner
// serves MAC IDs 2..32, the second 33..63, each node polled with 4 bytes in and 2 out and
// mapped automatically.
inline std::unique_ptr<corvix::TDeviceNetWork> LoadBenchNetworkWithScanLists()
{
    BenchNetwork& bench = TheBenchNetwork();
    auto network = std::make_unique<corvix::TDeviceNetWork>(bench.folder.path());
    network->LoadFromFile(bench.path);
    for (int macId = 2; macId < corvix::TDevScannerCfgClass::EntryCount; ++macId) {
        corvix::TDevScannerCfgClass& cfg = *network->DeviceAt(macId <= 32 ? 0 : 1)->ScannerConfig;
        corvix::TScanListEntry& entry = cfg.ScanList[macId];
        entry.Active = 1;
        entry.ConnectionFlags = corvix::ScanListPolled;
        entry.PollRxSize = 4;
        entry.PollTxSize = 2;
        corvix::MapScanlistEntry(cfg, macId + 1);
    }
    return network;
}

}  // namespace corvix::bench

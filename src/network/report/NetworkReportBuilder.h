#pragma once

#include "network/DeviceNameLines.h"
#include "network/report/ReportLayout.h"

#include <QDate>
#include <QString>

#include <functional>

namespace corvix {

class TDeviceNetWork;

struct NetworkReportOptions {
    // The date in the title, in the locale's short format.
    QDate date = QDate::currentDate();
    // Width of a text in report units in the report's font; texts wider than their cell are
    // shortened with "…". Without one every character counts as wide as a Courier character.
    TextWidth textWidth;
    // Told before each node: the text for the status bar, the node count and the node's number
    // from 1. Reports of many nodes take a moment, so windows show it.
    std::function<void(const QString& text, int maximum, int position)> progress;
};

// The width of a text in Courier 8 pt, in report units: every character 0.6 em wide.
int CourierTextWidth(const QString& text);

// The report of a network: for each device, in the network's order and each on a page of its
// own, a header with MAC ID, icon and names, then its parameter values and, for a scanner, its
// scan list summary and the input and output memory mapping. Tables that run past a page go on
// on the next one under "Node: N continued.." with their header repeated. A network without
// devices still gives one page with header and footer.
//
// The network is not changed, though reading values lets parameters note that a value cannot
// be shown (the same as showing it in the parameter window does).
NetworkReport BuildNetworkReport(TDeviceNetWork& network, const NetworkReportOptions& options = {});

}  // namespace corvix

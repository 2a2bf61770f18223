/*
 * Shows the result of CheckScanList for one scanner. It has a table of scan time and bus load at
 * every DeviceNet rate, a list of findings, a painted scan cycle and a table of connection timings
 * at the chosen rate. Refresh reruns the check into check_ and refills every view. It runs when
 * the dialog is built, on the Refresh button, on a rate the user picks, and on a rate read from
 * the scanner as long as the user has not picked one. TScanCycleView keeps a reference to check_,
 * so it always paints the last check stored. ScanListErrorsQuestion builds a download prompt from
 * a check's errors.
 */
#include "scanner/ui/ScanListCheckForm.h"

#include "app/ui/HelpBrowser.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "paint/ScanCyclePicture.h"
#include "scanner/ui/BoldCaption.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace corvix {

// The scan cycle picture at the window's size.
class TScanCycleView : public QWidget {
public:
    // The view holds a reference to the dialog's check, not a copy, so each Refresh changes what
    // it paints; SetRate then asks for the repaint.
    TScanCycleView(const TScanListCheck& check, QWidget* parent) : QWidget(parent), check_(check)
    {
        setMinimumSize(560, 280);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Painted whole every time: nothing of the window behind needs to show first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetRate(int rateKbit)
    {
        rateKbit_ = rateKbit;
        update();
    }

    // The preferred size is the picture's own; the minimum size keeps it readable when the dialog
    // is small.
    QSize sizeHint() const override { return ScanCyclePictureSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        PaintScanCycle(painter, rect(), check_, rateKbit_);
    }

private:
    const TScanListCheck& check_;
    // Until the first SetRate the picture is painted at the default rate.
    int rateKbit_ = DefaultRateKbit;
};

namespace {

const QColor ChosenRateBackground(222, 235, 250);
const QColor OverLimitText(190, 40, 35);

// Uses the user's locale for the decimal separator and always shows the given number of decimals:
// 2.5 with 2 decimals becomes "2.50" in an English locale.
QString number(double value, int decimals = 2)
{
    return QLocale().toString(value, 'f', decimals);
}

// Best and worst with one decimal each, such as "12.0 – 15.3".
QString range(double best, double worst)
{
    return QStringLiteral("%1 \u2013 %2").arg(number(best, 1), number(worst, 1));
}

QString rateText(int rateKbit)
{
    return QStringLiteral("%1 kbit/s").arg(rateKbit);
}

// A connection's frequency has three forms. PerScan of 1 or more reads "every scan". A PerScan
// between 0 and 1 reads "1 of N scans" with N the rounded 1 / PerScan: 0.25 gives 4, and 0.3 gives
// 3.33, shown as 3. Otherwise the per-second rate is shown, as one number when best and worst
// agree.
QString howOften(const TConnectionTiming& c)
{
    if (c.PerScan >= 1) {
        return QStringLiteral("every scan");
    }
    if (c.PerScan > 0) {
        return QStringLiteral("1 of %1 scans").arg(std::lround(1 / c.PerScan));
    }
    if (c.PerSecondBest == c.PerSecondWorst) {
        return QStringLiteral("%1 per s").arg(number(c.PerSecondBest, 1));
    }
    return QStringLiteral("%1 \u2013 %2 per s")
        .arg(number(c.PerSecondBest, 1), number(c.PerSecondWorst, 1));
}

// Leaving out ItemIsEditable makes every cell read-only; the caller picks the horizontal
// alignment, and all cells are centred vertically.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// An empty column list gives a table with no columns, which the caller then sets up itself. Rows
// are a line of the font plus 6 px high.
QTableWidget* Table(const QStringList& columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

}  // namespace

// Counts every error but lists only the first five texts; warnings are skipped. With 7 errors the
// text says 7, lists five lines and ends with "...". With no errors the count reads 0 over an
// empty list.
QString ScanListErrorsQuestion(const TScanListCheck& check)
{
    constexpr int ShownErrors = 5;
    QStringList lines;
    int errors = 0;
    for (const TScanListFinding& finding : check.Findings) {
        if (finding.Severity != TFindingSeverity::Error) {
            continue;
        }
        if (++errors <= ShownErrors) {
            lines.append(finding.Text);
        }
    }
    if (errors > ShownErrors) {
        lines.append(QStringLiteral("..."));
    }
    return QStringLiteral("The scan list check found %1 error(s):\n\n%2\n\nDownload anyway?")
        .arg(QString::number(errors), lines.join(u'\n'));
}

TScanListCheckForm::TScanListCheckForm(TDeviceNetWork* network, TDeviceNetDevice* scanner,
                                       QWidget* parent)
    : QDialog(parent),
      network_(network),
      scanner_(scanner),
      rate_(new QComboBox(this)),
      rateSource_(new QLabel(QStringLiteral("chosen"), this)),
      figures_(Table({}, this)),
      connections_(
          Table({QStringLiteral("Node"), QStringLiteral("Connection"), QStringLiteral("Tx"),
                 QStringLiteral("Rx"), QStringLiteral("Frames"), QStringLiteral("Bits best"),
                 QStringLiteral("Bits worst"), QStringLiteral("Time best \u00b5s"),
                 QStringLiteral("Time worst \u00b5s"), QStringLiteral("How often")},
                this)),
      picture_(new TScanCycleView(check_, this)),
      findings_(new QTreeWidget(this)),
      summary_(new QLabel(this))
{
    // The title uses the scanner's name, or its product name when the name is empty.
    const QString name = scanner_->Name.isEmpty() ? scanner_->ProductName : scanner_->Name;
    setWindowTitle(QStringLiteral("Scan List Check - ") + name);
    setSizeGripEnabled(true);
    resize(1000, 760);

    // Each item carries its rate as item data, which RateKbit reads back; the first rate is
    // current until Refresh or SetRateFromScanner changes it.
    for (const int rateKbit : DeviceNetRatesKbit) {
        rate_->addItem(rateText(rateKbit), rateKbit);
    }
    QFont italic = rateSource_->font();
    italic.setItalic(true);
    rateSource_->setFont(italic);

    QStringList rateColumns;
    for (const int rateKbit : DeviceNetRatesKbit) {
        rateColumns.append(rateText(rateKbit));
    }
    figures_->setColumnCount(static_cast<int>(rateColumns.size()));
    figures_->setHorizontalHeaderLabels(rateColumns);
    const QStringList rows = {QStringLiteral("Scan time best (ms)"),
                              QStringLiteral("Scan time worst (ms)"),
                              QStringLiteral("Bus load best (%)"),
                              QStringLiteral("Bus load worst (%)"),
                              QStringLiteral("Between scans, COS/cyclic (%)"),
                              QStringLiteral("Left for explicit messages per scan (ms)")};
    // Six rows, in the order in which showFigures writes its cells.
    figures_->setRowCount(static_cast<int>(rows.size()));
    figures_->setVerticalHeaderLabels(rows);
    figures_->setAlternatingRowColors(false);
    figures_->setSelectionMode(QAbstractItemView::NoSelection);
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With no scroll bars the table shows everything at once; showFigures fixes its height to fit
    // all rows.
    figures_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    figures_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    figures_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    connections_->verticalHeader()->hide();
    connections_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connections_->horizontalHeader()->setStretchLastSection(true);

    findings_->setColumnCount(3);
    findings_->setHeaderLabels(
        {QStringLiteral("Severity"), QStringLiteral("Node"), QStringLiteral("Finding")});
    findings_->setRootIsDecorated(false);
    findings_->setWordWrap(true);
    findings_->setAlternatingRowColors(true);
    // Long findings wrap instead of being cut; fitFindingRows gives each row the height of its
    // wrapped text.
    findings_->setTextElideMode(Qt::ElideNone);
    findings_->setColumnWidth(0, 90);
    findings_->setColumnWidth(1, 70);
    // Findings are sentences: each row as high as its text wrapped in the column.
    connect(findings_->header(), &QHeaderView::sectionResized, this, [this](int column) {
        // Only a change of the Finding column's width changes where its text wraps.
        if (column == 2) {
            fitFindingRows();
        }
    });
    // A double click asks, through findingActivated, for the node of that finding.
    connect(findings_, &QTreeWidget::itemDoubleClicked, this,
            [this](const QTreeWidgetItem* item) { findingActivated(item); });

    auto* rateRow = new QHBoxLayout;
    // The buddy makes the & key of the label move the focus to the rate list.
    auto* rateLabel = new QLabel(QStringLiteral("&Data rate:"), this);
    rateLabel->setBuddy(rate_);
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(rate_);
    rateRow->addWidget(rateSource_);
    rateRow->addStretch();

    // Top: the figures beside the findings; middle: the picture; bottom: the connections.
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* figuresColumn = new QVBoxLayout;
    figuresColumn->addWidget(BoldCaption(QStringLiteral("Scanner figures"), top));
    figuresColumn->addWidget(figures_);
    figuresColumn->addStretch();
    auto* findingsColumn = new QVBoxLayout;
    auto* findingsCaption = new QHBoxLayout;
    findingsCaption->addWidget(BoldCaption(QStringLiteral("Findings"), top));
    findingsCaption->addWidget(summary_, 1);
    findingsColumn->addLayout(findingsCaption);
    findingsColumn->addWidget(findings_, 1);
    topLayout->addLayout(figuresColumn, 0);
    topLayout->addLayout(findingsColumn, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(BoldCaption(QStringLiteral("Connections at the chosen rate"), bottom));
    bottomLayout->addWidget(connections_, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Panes cannot be collapsed to nothing, and extra height goes to the picture (index 1).
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(top);
    splitter->addWidget(picture_);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(1, 1);
    // Starting heights of the top, picture and bottom panes.
    splitter->setSizes({200, 340, 160});

    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refresh);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rateRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // activated, unlike currentIndexChanged, fires only for the user's own picks. The
    // setCurrentIndex in SetRateFromScanner therefore never counts as a user's choice.
    connect(rate_, &QComboBox::activated, this, &TScanListCheckForm::rateChosen);
    connect(refresh, &QPushButton::clicked, this, &TScanListCheckForm::Refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    AddHelpKey(*this, [] { ShowHelpTopic(QStringLiteral("scanlistcheck.htm")); });

    // Fills every view with a first check before the dialog is shown.
    Refresh();
}

TScanListCheckForm::~TScanListCheckForm()
{
    // The list's header resizes while the dialog's widgets are torn down, after this part of
    // the window is gone.
    disconnect(findings_->header(), nullptr, this, nullptr);
}

int TScanListCheckForm::RateKbit() const
{
    // The rate stored with the current item when the list was filled.
    return rate_->currentData().toInt();
}

void TScanListCheckForm::SetRateFromScanner(int rateKbit)
{
    const int index = rate_->findData(rateKbit);
    // Once the user has picked a rate, rates read from the scanner are ignored for the rest of the
    // dialog's life.
    if (userChoseRate_ || index < 0) {
        return;  // the user's rate stands; an unknown rate changes nothing
    }
    // Setting the index in code does not emit activated, so rateChosen does not run and the label
    // says where the rate came from.
    rate_->setCurrentIndex(index);
    rateSource_->setText(QStringLiteral("read from the scanner"));
    Refresh();
}

void TScanListCheckForm::rateChosen()
{
    rateSource_->setText(QStringLiteral("chosen"));
    // Stays set; SetRateFromScanner checks it.
    userChoseRate_ = true;
    Refresh();
}

void TScanListCheckForm::Refresh()
{
    // The findings are judged at the chosen rate, so a new rate is a new check.
    check_ = CheckScanList(*network_, scanner_->MacId, RateKbit());
    // The new check must be in check_ before the views read it; SetRate then repaints the picture
    // from the same check.
    showFigures();
    showConnections();
    showFindings();
    picture_->SetRate(RateKbit());
}

void TScanListCheckForm::showFigures()
{
    // One column per timing in check_.Rates. The column of the chosen rate is drawn bold on a
    // tinted background.
    for (int column = 0; column < static_cast<int>(check_.Rates.size()); ++column) {
        const TScanTiming& t = check_.Rates[column];
        const QString cells[] = {number(t.ScanMsBest),
                                 number(t.ScanMsWorst),
                                 number(t.LoadPercentBest, 1),
                                 number(t.LoadPercentWorst, 1),
                                 range(t.BetweenScansPercentBest, t.BetweenScansPercentWorst),
                                 range(t.ExplicitMsPerScanBest, t.ExplicitMsPerScanWorst)};
        const bool chosen = t.RateKbit == RateKbit();
        for (int row = 0; row < static_cast<int>(std::size(cells)); ++row) {
            QTableWidgetItem* item = Cell(cells[row], Qt::AlignHCenter);
            if (chosen) {
                item->setBackground(ChosenRateBackground);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // Row 2 holds the best load and row 3 the worst; only these two rows turn red, and
            // only above BusLoadLimitPercent.
            const double load = row == 2 ? t.LoadPercentBest : t.LoadPercentWorst;
            if ((row == 2 || row == 3) && load > BusLoadLimitPercent) {
                item->setForeground(OverLimitText);
            }
            figures_->setItem(row, column, item);
        }
    }
    // Header, all rows and both frames: the table is exactly as tall as its content, so it neither
    // scrolls nor stretches.
    const int height = figures_->horizontalHeader()->sizeHint().height() +
                       figures_->verticalHeader()->length() + 2 * figures_->frameWidth();
    figures_->setFixedHeight(height);
}

void TScanListCheckForm::fitFindingRows()
{
    // The delegate keeps a margin on each side of the text.
    const int width = findings_->columnWidth(2) - 12;
    // Each row's height comes from its text wrapped at the column width in the list's font.
    const QFontMetrics metrics(findings_->font());
    for (int row = 0; row < findings_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = findings_->topLevelItem(row);
        // A very tall box lets the measurement wrap without ever cutting the text. A height at
        // least one line, plus 6 px, keeps short findings as tall as a normal row.
        const QRect text =
            metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, item->text(2));
        item->setSizeHint(2, QSize(width, std::max(text.height(), metrics.height()) + 6));
    }
    // Row heights are measured when the rows are laid out, not when a size hint changes.
    findings_->doItemsLayout();
}

void TScanListCheckForm::showConnections()
{
    // Frame times are worked out from the bit counts at the chosen rate, so they change with the
    // rate list.
    const int rateKbit = RateKbit();
    connections_->setRowCount(static_cast<int>(check_.Connections.size()));
    for (int row = 0; row < static_cast<int>(check_.Connections.size()); ++row) {
        const TConnectionTiming& c = check_.Connections[row];
        const QString cells[] = {QString::number(c.MacId),
                                 TimedConnectionText(c.Connection),
                                 QString::number(c.TxBytes),
                                 QString::number(c.RxBytes),
                                 QString::number(c.Cost.Frames),
                                 QString::number(c.Cost.BitsBest),
                                 QString::number(c.Cost.BitsWorst),
                                 number(FrameTimeUs(c.Cost.BitsBest, rateKbit), 1),
                                 number(FrameTimeUs(c.Cost.BitsWorst, rateKbit), 1),
                                 howOften(c)};
        for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
            // The connection (column 1) and the frequency text (column 9) are left-aligned; all
            // numbers are right-aligned.
            const bool text = column == 1 || column == 9;
            connections_->setItem(row, column,
                                  Cell(cells[column], text ? Qt::AlignLeft : Qt::AlignRight));
        }
    }
}

void TScanListCheckForm::showFindings()
{
    // Rebuilt from scratch on every Refresh.
    findings_->clear();
    int errors = 0;
    int warnings = 0;
    for (const TScanListFinding& finding : check_.Findings) {
        const bool error = finding.Severity == TFindingSeverity::Error;
        (error ? errors : warnings) += 1;
        auto* item = new QTreeWidgetItem(findings_);
        item->setIcon(0, style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                     : QStyle::SP_MessageBoxWarning));
        item->setText(0, error ? QStringLiteral("Error") : QStringLiteral("Warning"));
        // A MAC ID below 0 marks a finding about the scanner itself; the ID is also stored for
        // findingActivated.
        item->setText(
            1, finding.MacId < 0 ? QStringLiteral("Scanner") : QString::number(finding.MacId));
        item->setText(2, finding.Text);
        item->setToolTip(2, finding.Text);
        item->setData(0, Qt::UserRole, finding.MacId);
    }
    QStringList counts;
    if (errors > 0) {
        // Adds an s after any count but 1, giving for example "2 errors, 1 warning".
        counts.append(QStringLiteral("%1 error%2").arg(errors).arg(errors == 1 ? "" : "s"));
    }
    if (warnings > 0) {
        counts.append(QStringLiteral("%1 warning%2").arg(warnings).arg(warnings == 1 ? "" : "s"));
    }
    // Rows get their heights only after all the items exist.
    fitFindingRows();
    summary_->setText(counts.isEmpty() ? QStringLiteral("No findings.")
                                       : counts.join(QStringLiteral(", ")));
}

void TScanListCheckForm::findingActivated(const QTreeWidgetItem* item)
{
    // A null item or a finding about the scanner (-1) asks for no entry.
    const int macId = item ? item->data(0, Qt::UserRole).toInt() : -1;
    if (macId >= 0) {
        Q_EMIT editEntryRequested(macId);
    }
}

}  // namespace corvix

/*
 * Carries out an ADR upload or download with a scanner as a chain of single requests over a
 * RequestChannel, where each reply handler sends the next request. An upload reads the
 * scanner-wide values, then each node's recovery flags, record count and records into the
 * configuration's AdrData. A download refuses run mode, resets the ADR class, writes each node's
 * configuration recovery and records, saves, reads back the space figures, writes every node's
 * address recovery and closes. Each send takes a new number, and only a reply bearing the latest
 * number is acted on. Progress goes to the notify window as messages, and any failure tells the
 * user and ends the run.
 */
#include "scanner/AdrTransfer.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "scanner/AdrRecords.h"
#include "scanner/DevScannerCfg.h"

#include <CorvixDriverContract.h>

#include <algorithm>

namespace corvix {

namespace {

constexpr int NodeCount = TDevScannerCfgClass::EntryCount;

// Fixed paths for scanner-wide requests; per-node paths are built by nodePath.
constexpr char AutoAddressPath[] = "20 90 24 01 30 05";
constexpr char ScannerModePath[] = "20 90 24 01 30 0D";
constexpr char SpaceTotalPath[] = "20 8F 24 00 30 08";
constexpr char SpaceUsedPath[] = "20 8F 24 00 30 09";
constexpr char AdrClassPath[] = "20 8F 24 00";
constexpr char ClosePath[] = "20 91 24 00";
constexpr uint8_t CloseScanListService = 0x50;
// The general status of a scanner that does not know configuration recovery value 2.
constexpr uint8_t InvalidAttributeValue = 0x09;
// This is the first byte of the scanner-mode reply that makes a download stop before writing
// anything.
constexpr uint8_t RunModeByte = 1;

const QString UnknownErrorText = QStringLiteral("Unknown Download Error!");
const QString RunModeText = QStringLiteral("Scanner in Run Mode, switch to Idle mode!");

// Each of class, instance and attribute becomes two upper-case hex digits: class 0x8F, node 10 and
// attribute 4 give "20 8F 24 0A 30 04".
QByteArray nodePath(int classId, int node, int attribute)
{
    return QStringLiteral("20 %1 24 %2 30 %3")
        .arg(classId, 2, 16, QLatin1Char('0'))
        .arg(node, 2, 16, QLatin1Char('0'))
        .arg(attribute, 2, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

QByteArray configRecoveryPath(int node)
{
    return nodePath(0x8F, node, 0x02);
}
QByteArray recordsPath(int node)
{
    return nodePath(0x8F, node, 0x04);
}
QByteArray addressRecoveryPath(int node)
{
    return nodePath(0x91, node, 0x17);
}

// Little-endian: bytes 0x34, 0x12 give 0x1234. Two bytes are needed, and replied guarantees them
// through replyBytesNeeded for every request whose handler reads this.
uint16_t uint16At(const QByteArray& data)
{
    return uint16_t(uint8_t(data[0]) | uint8_t(data[1]) << 8);
}

// A request with no node in its id.
bool scannerWide(AdrRequest kind)
{
    // The listed kinds address one node and carry its number in the tag; every kind not listed
    // counts as scanner-wide.
    switch (kind) {
        case AdrRequest::UploadConfigRecovery:
        case AdrRequest::UploadAddressRecovery:
        case AdrRequest::UploadRecordCount:
        case AdrRequest::UploadRecord:
        case AdrRequest::DownloadRecoveryOn:
        case AdrRequest::DownloadRecoveryOff:
        case AdrRequest::DownloadRecord:
        case AdrRequest::DownloadAddressRecovery:
            return false;
        default:
            return true;
    }
}

// Bytes the success reply to a request must carry at least.
int replyBytesNeeded(AdrRequest kind)
{
    // The counts cover exactly the bytes each handler reads; error replies skip this check.
    switch (kind) {
        case AdrRequest::UploadAutoAddress:
        case AdrRequest::UploadConfigRecovery:
        case AdrRequest::UploadAddressRecovery:
        case AdrRequest::DownloadMode:
            return 1;
        case AdrRequest::UploadSpaceTotal:
        case AdrRequest::UploadSpaceUsed:
        case AdrRequest::UploadRecordCount:
        case AdrRequest::DownloadRecord:
        case AdrRequest::DownloadSpaceTotal:
        case AdrRequest::DownloadSpaceUsed:
            return 2;
        default:
            return 0;
    }
}

void tell(const QString& text)
{
    UserPrompt::current().message(text, PromptIcon::Error);
}

}  // namespace

TAdrTransfer::TAdrTransfer(TDevScannerCfgClass& config, RequestChannel* channel, StepClock& clock,
                           QObject* parent)
    : StepMachine(clock, parent), cfg_(config), channel_(channel)
{
}

TAdrTransfer::~TAdrTransfer() = default;

bool TAdrTransfer::StartAdrUpload(int scannerMacId, QObject* notifyWindow)
{
    return start(true, scannerMacId, notifyWindow);
}

bool TAdrTransfer::StartAdrDownload(int scannerMacId, QObject* notifyWindow)
{
    return start(false, scannerMacId, notifyWindow);
}

// Refuses while a run is going on or when the channel is missing, unusable or closed. Otherwise it
// resets the per-run state at node 1, with firstNode_ set so the first node step stays on node 1.
bool TAdrTransfer::start(bool upload, int scannerMacId, QObject* notifyWindow)
{
    if (Running() || !channel_ || !channel_->Usable() || !channel_->IsOpen()) {
        return false;
    }
    upload_ = upload;
    macId_ = scannerMacId;
    notifyWindow_ = notifyWindow;
    cfg_.NotifyWindow = notifyWindow;
    // Cleared here because replied fails any reply while it is set.
    cfg_.TransferError = false;
    node_ = 1;
    firstNode_ = true;
    record_ = 0;
    Start();
    if (upload) {
        cfg_.Saved = false;  // whatever the scanner holds replaces the configuration's data
        send(AdrRequest::UploadAutoAddress, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, AutoAddressPath);
    } else {
        send(AdrRequest::DownloadMode, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, ScannerModePath);
    }
    return true;
}

void TAdrTransfer::send(AdrRequest kind, uint8_t service, const QByteArray& path,
                        const QByteArray& data)
{
    if (!channel_) {
        endRun(false);  // the network is gone with its channel
        return;
    }
    kind_ = kind;
    // The kind sits above the low byte and the node in it: a node request for node 5 gets (kind <<
    // 8) | 5, while scanner-wide requests get 0 there.
    tag_ = uint32_t(kind) << 8 | (scannerWide(kind) ? 0u : uint32_t(node_));
    const int number = ++sentNumber_;
    awaited_ = number;
    // Armed before Send, since a reply handled during Send calls EndWait.
    Await(ReplyTimeLimitMs);
    // The driver may let events run before the request goes out: this object may be gone
    // afterwards, or the wait may have timed out, been answered or been stopped meanwhile.
    const QPointer<TAdrTransfer> alive(this);
    RequestHandle sent =
        channel_->Send({tag_, macId_, path, service, data},
                       [this, number](const ChannelReply& reply) { replied(number, reply); });
    // A changed awaited_ means the request was settled or superseded during Send, so its handle is
    // not kept.
    if (!alive || awaited_ != number) {
        return;
    }
    if (!sent.Pending()) {
        // Refused before it left: the link has told the user why.
        endRun(false);
        return;
    }
    pending_ = std::move(sent);
}

void TAdrTransfer::replied(int number, const ChannelReply& reply)
{
    // Drops replies to superseded requests and any that arrive after the run ended; clearing
    // awaited_ below makes a repeated delivery stale as well.
    if (number != awaited_ || !Running()) {
        return;
    }
    awaited_ = 0;
    EndWait();
    // A TransferError already set in the configuration ends the run at the next reply, before the
    // reply is examined.
    if (cfg_.TransferError) {
        fail(QStringLiteral("Error"));
        return;
    }
    // A transport failure, including the timed-out reply that TimedOut feeds in, marks the
    // configuration and ends the run.
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        cfg_.TransferError = true;
        fail(UnknownErrorText);
        return;
    }
    const bool errorReply = reply.service == CORVIX_SERVICE_ERROR_REPLY;
    // Only the configuration recovery of a download looks into an error reply.
    if (errorReply && kind_ != AdrRequest::DownloadRecoveryOn) {
        fail(UnknownErrorText);
        return;
    }
    // Only DownloadRecoveryOn gets past this point with an error reply, and it reads its status
    // byte only when one is present.
    if (!errorReply && reply.data.size() < replyBytesNeeded(kind_)) {
        fail(UnknownErrorText);
        return;
    }
    if (upload_) {
        uploadReply(reply);
    } else {
        downloadReply(reply);
    }
}

// Stores each upload reply and sends the next request: auto address, space total, space used, then
// per node configuration recovery, address recovery, record count and records.
void TAdrTransfer::uploadReply(const ChannelReply& reply)
{
    TADRNodeDataType& adr = cfg_.AdrData;
    TADRNodeRecord& node = adr.Nodes[size_t(node_ - 1)];
    switch (kind_) {
        case AdrRequest::UploadAutoAddress:
            adr.AutoAddressRecovery = reply.data[0] != 0;
            send(AdrRequest::UploadSpaceTotal, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, SpaceTotalPath);
            return;
        case AdrRequest::UploadSpaceTotal:
            adr.AdrSpaceTotal = uint16At(reply.data);
            adr.TotalIsEstimate = false;
            send(AdrRequest::UploadSpaceUsed, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, SpaceUsedPath);
            return;
        case AdrRequest::UploadSpaceUsed:
            adr.AdrSpaceUsed = uint16At(reply.data);
            adr.UsedIsEstimate = false;
            nextUploadNode();
            return;
        case AdrRequest::UploadConfigRecovery:
            // A node without configuration recovery gets neither address recovery nor records
            // read, and both of its flags are cleared.
            if (reply.data[0] != 0) {
                node.ConfigurationRecovery = true;
                send(AdrRequest::UploadAddressRecovery, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE,
                     addressRecoveryPath(node_));
                return;
            }
            node.ConfigurationRecovery = false;
            node.AddressRecovery = false;
            if (progress(AdrNodeProcessed)) {
                nextUploadNode();
            }
            return;
        case AdrRequest::UploadAddressRecovery:
            // Only a byte of 1 counts as on here, whereas the other flags accept any nonzero byte.
            node.AddressRecovery = reply.data[0] == 1;
            record_ = 1;
            send(AdrRequest::UploadRecordCount, CORVIX_SERVICE_GET_MEMBER, recordsPath(node_),
                 AdrMemberNumber(AdrMemberCount));
            return;
        case AdrRequest::UploadRecordCount:
            node.ParameterCount = uint16At(reply.data);
            // Sized to the count first so that records can be stored at the sequence they carry.
            node.Parameters.resize(node.ParameterCount);
            // A node without records has nothing more to read.
            if (node.ParameterCount == 0) {
                if (progress(AdrNodeProcessed)) {
                    nextUploadNode();
                }
                return;
            }
            sendNextRecordRead();
            return;
        case AdrRequest::UploadRecord: {
            AdrRecordResult read = DecodeAdrRecord(reply.data);
            if (!read.record) {
                fail(read.error);
                return;
            }
            // With a count of 3, members 1, 2 and 3 are asked for. Once member 3 is sent, record_
            // is 4, so its reply ends the node whatever sequence it carries.
            const int sequence = read.record->Sequence;
            // A sequence outside 1..count fails the run instead of writing past the list.
            if (sequence < 1 || sequence > node.ParameterCount) {
                fail(QStringLiteral("ADR record: sequence %1 outside 1..%2")
                         .arg(sequence)
                         .arg(node.ParameterCount));
                return;
            }
            node.Parameters[sequence - 1] = *read.record;
            // The last record says it is the last; a scanner that never says so is not asked
            // beyond its count.
            if (sequence == node.ParameterCount || record_ > node.ParameterCount) {
                if (progress(AdrNodeProcessed)) {
                    nextUploadNode();
                }
                return;
            }
            sendNextRecordRead();
            return;
        }
        default:
            return;
    }
}

// The first call keeps node 1. Each later call advances, and going past NodeCount completes the
// upload.
void TAdrTransfer::nextUploadNode()
{
    if (firstNode_) {
        firstNode_ = false;
    } else {
        ++node_;
    }
    if (node_ > NodeCount) {
        endRun(true);
        return;
    }
    send(AdrRequest::UploadConfigRecovery, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE,
         configRecoveryPath(node_));
}

void TAdrTransfer::sendNextRecordRead()
{
    const uint16_t member = uint16_t(record_++);
    send(AdrRequest::UploadRecord, CORVIX_SERVICE_GET_MEMBER, recordsPath(node_),
         AdrMemberNumber(member));
}

// Handles each download reply in turn: mode, reset, then per node the configuration recovery and
// records, then save, space total and used, auto address, address recovery for every node, and
// close.
void TAdrTransfer::downloadReply(const ChannelReply& reply)
{
    TADRNodeDataType& adr = cfg_.AdrData;
    const TADRNodeRecord& node = adr.Nodes[size_t(node_ - 1)];
    switch (kind_) {
        case AdrRequest::DownloadMode:
            if (uint8_t(reply.data[0]) == RunModeByte) {
                fail(RunModeText);
                return;
            }
            send(AdrRequest::DownloadReset, CORVIX_SERVICE_RESET, AdrClassPath);
            return;
        case AdrRequest::DownloadReset:
            nextDownloadNode();
            return;
        case AdrRequest::DownloadRecoveryOn:
            if (reply.service == CORVIX_SERVICE_ERROR_REPLY) {
                const uint8_t status = reply.data.isEmpty() ? 0 : uint8_t(reply.data[0]);
                // A scanner that rejects value 2 with status 0x09 is asked again with 1. A
                // rejection of 1 is not retried, because recoveryValue_ is then 1.
                if (status == InvalidAttributeValue && recoveryValue_ == 2) {
                    sendRecoveryOn(1);
                    return;
                }
                // The status is appended as two upper-case hex digits; an error reply with no data
                // yields "00".
                fail(UnknownErrorText +
                     QStringLiteral("%1").arg(status, 2, 16, QLatin1Char('0')).toUpper());
                return;
            }
            if (node.ParameterCount > 0) {
                sendNextRecordWrite();
            } else {
                downloadNodeDone();
            }
            return;
        case AdrRequest::DownloadRecoveryOff:
            downloadNodeDone();
            return;
        case AdrRequest::DownloadRecord:
            // Writing goes on until the 16-bit value in the reply equals the node's record count;
            // sendNextRecordWrite also stops once the stored records run out.
            if (uint16At(reply.data) != node.ParameterCount) {
                sendNextRecordWrite();
            } else {
                downloadNodeDone();
            }
            return;
        case AdrRequest::DownloadSave:
            send(AdrRequest::DownloadSpaceTotal, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE,
                 SpaceTotalPath);
            return;
        case AdrRequest::DownloadSpaceTotal:
            adr.AdrSpaceTotal = uint16At(reply.data);
            adr.TotalIsEstimate = false;
            send(AdrRequest::DownloadSpaceUsed, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, SpaceUsedPath);
            return;
        case AdrRequest::DownloadSpaceUsed:
            adr.AdrSpaceUsed = uint16At(reply.data);
            adr.UsedIsEstimate = false;
            node_ = 1;
            send(AdrRequest::DownloadAutoAddress, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
                 AutoAddressPath, QByteArray(1, adr.AutoAddressRecovery ? '\1' : '\0'));
            return;
        case AdrRequest::DownloadAutoAddress:
            sendAddressRecovery();
            return;
        case AdrRequest::DownloadAddressRecovery:
            // After the last node, AdrSaveDone is reported and the close is sent; the close's
            // reply reports AdrAddressNodeProcessed once more and completes the run.
            if (node_ == NodeCount) {
                if (progress(AdrSaveDone)) {
                    send(AdrRequest::DownloadClose, CloseScanListService, ClosePath);
                }
                return;
            }
            if (progress(AdrAddressNodeProcessed)) {
                ++node_;
                sendAddressRecovery();
            }
            return;
        case AdrRequest::DownloadClose:
            if (progress(AdrAddressNodeProcessed)) {
                endRun(true);
            }
            return;
        default:
            return;
    }
}

// Uses the same first-node rule as the upload. record_ restarts at 0 because each write sends
// record_ + 1 as its member.
void TAdrTransfer::nextDownloadNode()
{
    if (firstNode_) {
        firstNode_ = false;
    } else {
        ++node_;
    }
    record_ = 0;
    // Nodes with configuration recovery try value 2 first; the others get 0, and no records are
    // written for them.
    if (cfg_.AdrData.Nodes[size_t(node_ - 1)].ConfigurationRecovery) {
        sendRecoveryOn(2);
    } else {
        send(AdrRequest::DownloadRecoveryOff, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
             configRecoveryPath(node_), QByteArray(1, '\0'));
    }
}

void TAdrTransfer::sendRecoveryOn(uint8_t value)
{
    recoveryValue_ = value;
    send(AdrRequest::DownloadRecoveryOn, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
         configRecoveryPath(node_), QByteArray(1, char(value)));
}

void TAdrTransfer::sendNextRecordWrite()
{
    const TADRNodeRecord& node = cfg_.AdrData.Nodes[size_t(node_ - 1)];
    // Writes no more than both the count and the stored list allow: a count of 5 with 3 stored
    // records writes members 1 to 3.
    const int count = std::min<int>(node.ParameterCount, int(node.Parameters.size()));
    if (record_ >= count) {
        downloadNodeDone();
        return;
    }
    QString error;
    // A record whose stated lengths disagree with its bytes ends the download with
    // EncodeAdrRecord's message.
    const std::optional<QByteArray> bytes = EncodeAdrRecord(node.Parameters[record_], &error);
    if (!bytes) {
        fail(error);
        return;
    }
    ++record_;
    send(AdrRequest::DownloadRecord, CORVIX_SERVICE_SET_MEMBER, recordsPath(node_),
         AdrMemberNumber(uint16_t(record_)) + *bytes);
}

// The last node leads to the save of the ADR class; any other node reports progress and moves on
// to the next.
void TAdrTransfer::downloadNodeDone()
{
    if (node_ == NodeCount) {
        if (progress(AdrSaveDone)) {
            send(AdrRequest::DownloadSave, CORVIX_SERVICE_SAVE, AdrClassPath);
        }
        return;
    }
    if (progress(AdrNodeProcessed)) {
        nextDownloadNode();
    }
}

void TAdrTransfer::sendAddressRecovery()
{
    const bool on = cfg_.AdrData.Nodes[size_t(node_ - 1)].AddressRecovery;
    send(AdrRequest::DownloadAddressRecovery, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
         addressRecoveryPath(node_), QByteArray(1, on ? '\1' : '\0'));
}

// The window may stop or drop the transfer while handling the message. In that case this returns
// false, and the caller sends nothing more.
bool TAdrTransfer::progress(AdrProgress what)
{
    const QPointer<TAdrTransfer> alive(this);
    SendWindowMessage(notifyWindow_, AdrProgressMessage, 0, what);
    return alive && Running();
}

void TAdrTransfer::fail(const QString& text)
{
    tell(text);
    // The page may close its windows and drop this object on the message: it comes last.
    const QPointer<QObject> window = notifyWindow_;
    endRun(false);
    SendWindowMessage(window, AdrProgressCloseMessage, 0, 0);
}

// Does nothing once the run is over, so repeated calls from fail, stops, ticks and send finish the
// run only once.
void TAdrTransfer::endRun(bool completed)
{
    if (!Running()) {
        return;
    }
    awaited_ = 0;
    pending_.Cancel();
    EndWait();
    Finish(completed);
}

void TAdrTransfer::StopRequested()
{
    endRun(false);
}

void TAdrTransfer::Ticked()
{
    // A closed or missing channel ends the run on the next tick, without a message to the user.
    if (!online()) {
        endRun(false);
    }
}

void TAdrTransfer::TimedOut()
{
    // Cancels the outstanding request and feeds a timed-out reply for the awaited number to
    // replied, which handles it as a transport failure.
    pending_.Cancel();
    replied(awaited_, {tag_, CORVIX_TRANSFER_DEVICE_TIMED_OUT, 0, {}});
}

bool TAdrTransfer::online() const
{
    return channel_ && channel_->IsOpen();
}

}  // namespace corvix

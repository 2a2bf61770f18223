#include "gateway/TransactionTable.h"

#include "platform/ByteReader.h"

#include <algorithm>
#include <vector>

namespace corvix::gateway {

namespace {

constexpr std::uint8_t StatusSuccess = 0x00;
constexpr std::uint8_t StatusConnectionFailure = 0x01;
constexpr std::uint8_t StatusResourceUnavailable = 0x02;

// Bytes of the browse record each identity attribute fills, and how many it needs.
struct BrowseField {
    int offset;
    int size;
};
constexpr std::array<BrowseField, 5> BrowseFields{{{CORVIX_BROWSE_VENDOR_ID, 2},
                                                   {CORVIX_BROWSE_DEVICE_TYPE, 2},
                                                   {CORVIX_BROWSE_PRODUCT_CODE, 2},
                                                   {CORVIX_BROWSE_MAJOR_REVISION, 2},
                                                   {CORVIX_BROWSE_SERIAL_NUMBER, 4}}};

Request IdentityRead(int step, std::uint8_t macId)
{
    Request request;
    request.tag = TransactionTable::BrowseTag(step, macId);
    request.macId = macId;
    request.service = CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE;
    request.path = QByteArray::fromHex("2001240130");
    request.path.append(char(TransactionTable::BrowseAttributes[std::size_t(step)]));
    request.browseStep = step;
    return request;
}

}  // namespace

TransactionTable::TransactionTable(TransactionSink& sink, QByteArray route, int waitMs)
    : sink_(sink), route_(std::move(route)), waitMs_(waitMs)
{
}

std::uint32_t TransactionTable::BrowseTag(int step, std::uint8_t macId)
{
    return std::uint32_t(0xFF - step) << 16 | 0xFF00u | macId;
}

int TransactionTable::RequestWaitMs(int messageTimeoutMs)
{
    constexpr int ReplyMarginMs = 500;
    return std::max(messageTimeoutMs, GrantedRouteMs + ReplyMarginMs);
}

void TransactionTable::start(qint64 now, Request request)
{
    if (request.macId >= CORVIX_MAC_ID_COUNT) return;
    Record& record = records_[request.macId];
    // A request to a MAC ID with one still open goes out only when that one is finished.
    if (record.inProgress || !record.waiting.empty())
        record.waiting.push_back(std::move(request));
    else
        begin(now, record, std::move(request));
}

void TransactionTable::browse(qint64 now)
{
    for (int mac = 0; mac < CORVIX_MAC_ID_COUNT; ++mac)
        start(now, IdentityRead(0, std::uint8_t(mac)));
}

void TransactionTable::setLinkUp(qint64 now, bool up)
{
    linkUp_ = up;
    pump(now);
}

void TransactionTable::begin(qint64 now, Record& record, Request request)
{
    record.inProgress = true;
    record.sent = false;
    record.sendCount = 0;
    record.timeoutResent = false;
    record.resendAt.reset();
    record.request = std::move(request);
    ready_.push_back(record.request.macId);
    pump(now);
}

void TransactionTable::pump(qint64 now)
{
    if (!linkUp_) return;
    for (auto it = ready_.begin(); it != ready_.end() && inFlight_ < window_.size();) {
        Record& record = records_[*it];
        if (record.resendAt && now < *record.resendAt) {
            ++it;
            continue;
        }
        it = ready_.erase(it);
        record.resendAt.reset();
        // The wait starts when the request leaves, not while it queued for the window.
        if (record.sendCount == 0) record.deadline = now + waitMs_;
        record.sent = true;
        ++record.sendCount;
        ++inFlight_;
        transmit(record);
    }
}

void TransactionTable::transmit(Record& record)
{
    QByteArray route = route_;
    route[route.size() - 1] = char(record.request.macId);
    sink_.send(record.request, route);
}

void TransactionTable::release(Record& record)
{
    if (!record.sent) return;
    record.sent = false;
    --inFlight_;
}

// Frees the record, then hands it the next waiting request unless a callback already did, and
// sends what the freed place in the window lets go.
void TransactionTable::finish(qint64 now, Record& record)
{
    if (!record.inProgress && !record.waiting.empty()) {
        Request next = std::move(record.waiting.front());
        record.waiting.pop_front();
        begin(now, record, std::move(next));
    }
    pump(now);
}

void TransactionTable::giveUp(qint64 now, Record& record)
{
    release(record);
    record.inProgress = false;
    record.sendCount = 0;
    record.resendAt.reset();
    const Request request = record.request;
    // A browse still owes the host one record for this MAC ID.
    if (request.browseStep >= 0) sink_.browseRecord(QByteArray(1, char(request.macId)));
    sink_.status(CORVIX_NET_INTERFACE_TIMEOUT);
    finish(now, record);
}

void TransactionTable::failAll()
{
    // Taken out first, so that what the callbacks start waits for the next link instead of
    // ending here too.
    std::vector<Request> ended;
    for (Record& record : records_) {
        if (record.inProgress) ended.push_back(record.request);
        ended.insert(ended.end(), record.waiting.begin(), record.waiting.end());
        record.waiting.clear();
        record.inProgress = false;
        record.sent = false;
        record.sendCount = 0;
        record.resendAt.reset();
    }
    ready_.clear();
    inFlight_ = 0;
    for (const Request& request : ended) {
        if (request.browseStep >= 0)
            sink_.browseRecord(QByteArray(1, char(request.macId)));
        else
            sink_.reply(request, CORVIX_TRANSFER_CONNECTION_ERROR, 0, {});
    }
}

void TransactionTable::onReply(qint64 now, SenderContext context, const QByteArray& item)
{
    const std::optional<RouterReply> reply = ParseRouterReply(item);
    if (!reply || context.macId >= CORVIX_MAC_ID_COUNT) return;
    Record& record = records_[context.macId];
    // A late answer to a request that was already given up, or a stranger's context.
    if (!record.sent || record.request.tag != context.tag) return;
    release(record);
    const std::uint8_t replyService = reply->service;
    const std::uint8_t status = reply->generalStatus;
    if (status == StatusResourceUnavailable) {
        window_.resourceUnavailable();
        if (now >= record.deadline) {
            giveUp(now, record);
            return;
        }
        // Asked again after a pause that grows with every try, ahead of requests not yet sent.
        record.resendAt = now + record.sendCount * 100 + 100;
        ready_.push_front(context.macId);
        pump(now);
        return;
    }
    window_.answered();
    const QByteArray& data = reply->data;
    if (record.request.browseStep >= 0) {
        browseReply(now, record, status, data);
        return;
    }
    record.inProgress = false;
    record.sendCount = 0;
    const Request request = record.request;
    if (status == StatusSuccess) {
        const std::uint8_t service = replyService == ServiceUnconnectedSendReply
                                         ? std::uint8_t(request.service | CORVIX_SERVICE_REPLY_FLAG)
                                         : replyService;
        sink_.reply(request, CORVIX_TRANSFER_SUCCESS, service, data);
    } else if (status == StatusConnectionFailure) {
        sink_.reply(request, CORVIX_TRANSFER_NODE_OFFLINE, replyService, data);
    } else {
        sink_.reply(request, CORVIX_TRANSFER_SUCCESS, CORVIX_SERVICE_ERROR_REPLY,
                    QByteArray(1, char(status)));
    }
    finish(now, record);
}

void TransactionTable::browseReply(qint64 now, Record& record, std::uint8_t status,
                                   const QByteArray& data)
{
    const std::uint8_t mac = record.request.macId;
    const int step = record.request.browseStep;
    const BrowseField field = BrowseFields[std::size_t(step)];
    platform::ByteReader reader(data);
    const QByteArray value = reader.bytes(field.size);
    if (status != StatusSuccess || reader.failed()) {
        record.inProgress = false;
        record.sendCount = 0;
        sink_.browseRecord(QByteArray(1, char(mac)));
        finish(now, record);
        return;
    }
    record.browse[CORVIX_BROWSE_MAC_ID] = char(mac);
    record.browse.replace(field.offset, field.size, value);
    if (step + 1 < int(BrowseAttributes.size())) {
        // The next read stays watched by the time-out check like the first.
        begin(now, record, IdentityRead(step + 1, mac));
        return;
    }
    record.inProgress = false;
    record.sendCount = 0;
    sink_.browseRecord(record.browse);
    finish(now, record);
}

void TransactionTable::check(qint64 now)
{
    for (Record& record : records_) {
        if (!record.sent || now < record.deadline) continue;
        if (!record.timeoutResent) {
            record.timeoutResent = true;
            ++record.sendCount;
            record.deadline = now + waitMs_;
            transmit(record);
            continue;
        }
        // The host closes the driver on this status; the check ends here.
        giveUp(now, record);
        return;
    }
    // Paced resends whose pause is over.
    pump(now);
}

bool TransactionTable::idle() const
{
    return std::all_of(records_.begin(), records_.end(), [](const Record& record) {
        return !record.inProgress && record.waiting.empty();
    });
}

}  // namespace corvix::gateway

/*
 * Lists the modules in the slots of a backplane behind an EtherNet/IP bridge. The constructor
 * connects a TCP socket and registers a session. handle then asks the object at portPath for the
 * slot count, sends one unconnected request per slot through backplane port 1, and passes each
 * identity that parses to found. Replies are told apart by tag: the count uses tag 1, and a slot
 * read carries the slot number above a low byte of 2. The socket disconnects once every slot has
 * answered and aborts on a broken stream or an unusable count.
 */
#include "gateway/BackplaneBrowse.h"

#include "platform/ByteReader.h"

#include <CorvixDriverContract.h>

#include <QNetworkProxy>

namespace corvix::gateway {

namespace {

constexpr std::uint32_t SlotCountTag = 1;
constexpr std::uint8_t SlotReadTag = 2;
constexpr qsizetype SlotCountAt = 16;
constexpr std::uint8_t BackplanePort = 1;

}  // namespace

// The seven skipped bytes hold the minor revision, status and serial number. The product name is
// prefixed by a one-byte length, and any read past the end of the data gives nullopt.
std::optional<SlotModule> ParseSlotIdentity(int slot, const QByteArray& data)
{
    platform::ByteReader reader(data);
    SlotModule module;
    module.slot = slot;
    module.vendorId = reader.u16();
    module.deviceType = reader.u16();
    module.productCode = reader.u16();
    module.majorRevision = reader.u8();
    reader.skip(7);  // minor revision, status, serial number
    module.productName = reader.bytes(reader.u8());
    if (reader.failed()) return std::nullopt;
    return module;
}

BackplaneBrowse::BackplaneBrowse(const QHostAddress& bridge, quint16 tcpPort, QByteArray portPath,
                                 std::function<void(const SlotModule&)> found, QObject* parent)
    : QObject(parent), portPath_(std::move(portPath)), found_(std::move(found))
{
    socket_.setProxy(QNetworkProxy::NoProxy);  // straight to the bridge, like the session
    connect(&socket_, &QTcpSocket::connected, this,
            [this] { socket_.write(RegisterSessionPacket()); });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        // Reads only as much as the receiver has room for, looping until the socket is drained or
        // the receiver is full. A broken stream aborts the connection.
        while (socket_.bytesAvailable() > 0 && receiver_.freeSpace() > 0) {
            const QList<EnipEvent> events = receiver_.receive(socket_.read(receiver_.freeSpace()));
            if (receiver_.broken()) {
                socket_.abort();
                return;
            }
            for (const EnipEvent& event : events) handle(event);
        }
    });
    socket_.connectToHost(bridge, tcpPort);
}

void BackplaneBrowse::send(std::uint32_t tag, const QByteArray& request)
{
    socket_.write(SendRRDataPacket(sessionHandle_, {tag, 0}, request));
}

void BackplaneBrowse::handle(const EnipEvent& event)
{
    // Events that arrive after an abort or a disconnect are ignored.
    if (socket_.state() != QAbstractSocket::ConnectedState) return;
    if (event.kind == EnipEvent::Kind::Registered) {
        sessionHandle_ = event.sessionHandle;
        if (const auto request =
                MessageRouterRequest(CORVIX_SERVICE_GET_ATTRIBUTES_ALL, portPath_, {}))
            send(SlotCountTag, *request);
        return;
    }
    const auto reply =
        event.kind == EnipEvent::Kind::Reply ? ParseRouterReply(event.item) : std::nullopt;
    if (!reply) return;
    const bool success = reply->generalStatus == 0;
    // slots_ is still 0 only before the count is taken, so a repeated count reply is ignored.
    if (event.context.tag == SlotCountTag && slots_ == 0) {
        platform::ByteReader data(reply->data);
        data.skip(SlotCountAt);
        const std::uint16_t slotCount = data.u16();
        if (!success || data.failed()) {
            socket_.abort();
            return;
        }
        slots_ = slotCount;
        for (int slot = 0; slot < slots_; ++slot) {
            QByteArray route(1, char(BackplanePort));
            route.append(char(slot));
            // The tag keeps the slot in the upper bits, so slot 3 is sent as 3 << 8 | 2 = 0x302.
            if (const auto request = UnconnectedSendRequest(
                    CORVIX_SERVICE_GET_ATTRIBUTES_ALL, QByteArray::fromHex("20012401"), {}, route))
                send(std::uint32_t(slot) << 8 | SlotReadTag, *request);
        }
        // With no slots no reply would ever arrive, so the connection is dropped at once.
        if (slots_ == 0) socket_.abort();
        return;
    }
    const int slot = int(event.context.tag >> 8);
    // Replies whose low byte is not the slot-read tag, or whose slot is at or past the count, are
    // dropped.
    if ((event.context.tag & 0xFF) != SlotReadTag || slot >= slots_) return;
    if (success) {
        if (const auto module = ParseSlotIdentity(slot, reply->data)) found_(*module);
    }
    // Failed replies also count as answered, so the disconnect still comes when some slots return
    // an error.
    if (++answered_ == slots_) socket_.disconnectFromHost();
}

}  // namespace corvix::gateway

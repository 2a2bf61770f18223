#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <cstdint>

namespace corvix {

class TDeviceNetLib;

// Writes an EDS file for a device that has none, from what the device says about itself: its
// Identity object (class 0x01), its Parameter object (class 0x0F) with the enumeration strings
// of its parameters, and its Parameter Group object (class 0x10). One request at a time, each
// sent on a clock tick after the previous reply, so that a slow device is never flooded and the
// window showing the text keeps up.
//
// The text grows line by line (linesAdded); failed reads the user must hear of come as message(),
// a device that stopped answering as noReply().
// finished(completed) ends every run. A device without a Parameter or Parameter Group object
// still completes: its file simply ends there. A failed identity or parameter read, a reply
// that does not come in time, or Stop() ends the run uncompleted; what was read stays in
// Lines() and can still be saved.
class TEdsGenerator : public StepMachine {
    Q_OBJECT
public:
    // ioLines: the "[IO_Info]" section to write after the identity, or none. library gives the
    // vendor and profile names.
    TEdsGenerator(RequestChannel* channel, int macId, QStringList ioLines,
                  const TDeviceNetLib& library, StepClock& clock = SystemStepClock::Instance(),
                  QObject* parent = nullptr);
    ~TEdsGenerator() override;

    // Starts reading the device; the file's creation date and time are `now`.
    void Begin(const QDateTime& now = QDateTime::currentDateTime());

    const QStringList& Lines() const { return lines_; }
    // The file as it is saved: Windows-1252, CR LF after every line.
    QByteArray EdsText() const;
    int MacId() const { return macId_; }

    // How long one reply is waited for before the device counts as not answering.
    static inline int ReplyTimeLimitMs = 10000;

Q_SIGNALS:
    void linesAdded(const QStringList& lines);
    // A failed read the user must hear of; the generation ends.
    void message(const QString& text);
    // The device did not answer in time; the generation ends with what was read.
    void noReply(const QString& text);
    // What is being read now, for a progress line.
    void progressChanged(const QString& text);

protected:
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    struct Request;

    Request requestFor(uint16_t step);
    void send();
    void replied(int number, const ChannelReply& reply);
    void handle(uint16_t step, bool good, const QByteArray& data);
    bool identityReply(uint16_t step, bool good, const QByteArray& data);
    void parameterClassReply(bool good, const QByteArray& data);
    void parameterReply(bool good, const QByteArray& data);
    void enumReply(bool good, const QByteArray& data);
    void groupReply(uint16_t step, bool good, const QByteArray& data);
    void beginEnums();
    void write(const QStringList& lines);
    void fail(const QString& line, const QString& text, bool completed);
    void end(bool completed);
    void progress();

    QPointer<RequestChannel> channel_;
    int macId_;
    QStringList ioLines_;
    const TDeviceNetLib& library_;
    QDateTime createdAt_;
    QStringList lines_;

    // The next request to send; 0 while a reply is awaited or after the end.
    uint16_t step_ = 0;
    uint16_t sentStep_ = 0;
    uint16_t instance_ = 0;
    uint16_t item_ = 0;
    uint16_t maxInstance_ = 0;
    uint16_t groupCount_ = 0;
    uint16_t lastMemberAttribute_ = 0;
    int valueSize_ = 0;
    // Which of the two requests per parameter instance comes next: the data size (attribute 6)
    // or the whole instance.
    bool sizeRead_ = false;
    QString entry_;
    QStringList enumStrings_;

    RequestHandle pending_;
    int sentNumber_ = 0;
    int awaited_ = 0;
};

}  // namespace corvix

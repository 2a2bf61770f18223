#pragma once

#include <QByteArray>
#include <QString>

namespace corvix {

// The text of a CIP general status code (0x00..0x2A) or of a scanner node status code
// (70..99), exactly as devices and scanners word them; "Unknown Error" for any other code.
QString StatusText(int code);
// The text of the general status an error reply carries in its first data byte; empty when the
// reply carries no byte at all, since such a reply tells nothing.
QString ReplyStatusText(const QByteArray& replyData);

}  // namespace corvix

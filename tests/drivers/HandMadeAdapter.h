#pragma once

// The adapter's end of a raw pseudo-terminal, driven by hand: bytes a real adapter may send that
// the simulator never does, and terminal settings a real port may be left in.
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace corvix::test {

// The driver opens the other end, path().
class HandMadeAdapter {
public:
    HandMadeAdapter() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        termios raw{};
        tcgetattr(master_, &raw);
        cfmakeraw(&raw);
        tcsetattr(master_, TCSANOW, &raw);
        path_ = QByteArray(ptsname(master_));
    }
    ~HandMadeAdapter()
    {
        if (master_ >= 0) ::close(master_);
    }
    HandMadeAdapter(const HandMadeAdapter&) = delete;
    HandMadeAdapter& operator=(const HandMadeAdapter&) = delete;

    const QByteArray& path() const { return path_; }
    void send(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Waits until `count` bytes came from the driver.
    QByteArray take(qsizetype count)
    {
        WaitFor([&] {
            char chunk[512];
            ssize_t n;
            while ((n = ::read(master_, chunk, sizeof chunk)) > 0) received_.append(chunk, n);
            return received_.size() >= count;
        });
        const QByteArray got = received_.left(count);
        received_.remove(0, got.size());
        return got;
    }
    // Leaves the terminal as a client that asked for odd parity and died without restoring it:
    // a pseudo-terminal keeps the odd flag but never parity itself, and a request that then
    // changes nothing but parity is refused.
    void leaveOddParityHalfSet()
    {
        termios settings{};
        tcgetattr(master_, &settings);
        settings.c_cflag |= PARODD;
        tcsetattr(master_, TCSANOW, &settings);
    }

private:
    int master_;
    QByteArray path_;
    QByteArray received_;
};

}  // namespace corvix::test

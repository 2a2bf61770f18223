#pragma once

#include <algorithm>

namespace corvix::gateway {

// How many requests may be out at the bridge at once. A bridge answers "resource unavailable"
// when it has no room for one more unconnected request: the window halves then, and grows by one
// per answered request up to the maximum. After a complaint it stays put for a run of answers
// first; otherwise a bridge that takes one request at a time would be offered a second after
// every answer and turn every other request away, and the paced resends of those would pile up.
class RequestWindow {
public:
    static constexpr int Initial = 16;
    static constexpr int Maximum = 32;
    // Answers without complaint before the window grows again after a "resource unavailable".
    static constexpr int SettleAnswers = 16;

    int size() const { return size_; }

    void answered()
    {
        if (settle_ > 0)
            --settle_;
        else
            size_ = std::min(Maximum, size_ + 1);
    }

    void resourceUnavailable()
    {
        size_ = std::max(1, size_ / 2);
        settle_ = SettleAnswers;
    }

private:
    int size_ = Initial;
    int settle_ = 0;
};

}  // namespace corvix::gateway

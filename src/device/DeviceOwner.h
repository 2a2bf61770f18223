#pragma once

namespace corvix {

class RequestChannel;
class TDeviceNetDevice;

// What a device needs of the document that owns it: the way to its node, whether the network
// is online, the other addresses in use, and a word when its own address changed. The network
// document is the owner; the device layer does not know it.
class TDeviceOwner {
public:
    static constexpr int MaxDevices = 64;

    virtual RequestChannel& Channel() = 0;
    virtual bool IsOnline() const = 0;
    virtual TDeviceNetDevice* DeviceAt(int macId) const = 0;
    // A device took a new MAC ID from the network: the list is kept in address order.
    virtual void DeviceMoved() = 0;
    // The device's values were written to a file of its own: the document still has to save.
    virtual void MarkModified() = 0;
    // The device's data changed outside the document's own operations (a device file was
    // loaded into it).
    virtual void DeviceEdited() = 0;

protected:
    ~TDeviceOwner() = default;
};

}  // namespace corvix

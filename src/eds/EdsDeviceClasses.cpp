/*
 * Collects the first field of the Class1=, Class2=, ... entries of the device classification
 * section of normalised EDS text, in numbered order. From that list it decides whether a file
 * names networks without DeviceNet.
 */
#include "eds/EdsDeviceClasses.h"

#include "base/TextSearch.h"
#include "eds/EdsValueReaders.h"

#include <algorithm>

namespace corvix {

QByteArrayList EdsDeviceClasses(const QByteArray& normalised)
{
    QByteArrayList classes;
    const int64_t size = normalised.size();
    // The section name has no blank because normalised text keeps none outside quotes.
    const int64_t section = FindText(normalised, "[DeviceClassification]", 0, size);
    if (section < 0) {
        return classes;
    }
    // The entries of this section only: keys are found wherever they stand.
    const int64_t from = section + 1;
    // The section ends at the next "[" or at the end of the text.
    const int64_t next = normalised.indexOf('[', from);
    const int64_t end = next < 0 ? size : next;
    // Numbering stops at the first missing entry. With Class1 and Class3 only, the list holds
    // Class1's field alone.
    for (int n = 1;; ++n) {
        int64_t position = -1;
        const QByteArrayList fields =
            ReadValueFields(normalised, "Class" + QByteArray::number(n) + '=', from, end, position);
        if (position < 0) {
            return classes;
        }
        // An entry without fields adds an empty name.
        classes.append(fields.value(0));
    }
}

bool DescribesNoDeviceNetDevice(const QByteArray& normalised)
{
    const QByteArrayList classes = EdsDeviceClasses(normalised);
    // An empty list gives false, so a file without the section still counts as DeviceNet.
    return !classes.isEmpty() &&
           std::none_of(classes.begin(), classes.end(), [](const QByteArray& name) {
               return name.compare("DeviceNet", Qt::CaseInsensitive) == 0;
           });
}

}  // namespace corvix

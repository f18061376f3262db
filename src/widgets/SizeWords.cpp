#include "widgets/SizeWords.h"

#include <QLocale>

QString SizeWords::Of(uint64_t bytes)
{
    if (bytes < 1024) return tr("%n byte(s)", "", int(bytes));
    static const char* const kUnits[] = {QT_TR_NOOP("%1 KB"), QT_TR_NOOP("%1 MB"),
                                         QT_TR_NOOP("%1 GB"), QT_TR_NOOP("%1 TB")};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1023.95 && unit < 3) {  // what would show as "1024"
        value /= 1024;
        ++unit;
    }
    // Three figures and a unit.
    return tr(kUnits[unit]).arg(QLocale().toString(value, 'f', value < 99.95 ? 1 : 0));
}

#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>

// A byte count as people read it, in their language: "1 byte", "2.5 KB", "52.0 MB", "512 MB".
// One rule for the file lists, the task rows and the previews.
class SizeWords {
    Q_DECLARE_TR_FUNCTIONS(SizeWords)

public:
    static QString Of(uint64_t bytes);
};

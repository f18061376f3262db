#pragma once

#include "widgets/HUserItem.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

// Shows one user icon at its top-left corner on the panel colour: copied as it is from an AWRZ
// set (whose transparent pixels are white), alpha-blended from a resource-file set.
class HIconView : public QWidget {
    Q_OBJECT
public:
    HIconView(HUserItem::IconProvider icons, bool iconSetIsDataFile, uint32_t number,
              QWidget* parent = nullptr);

    uint32_t Icon() const { return m_number; }
    // Replaces the picture and redraws.
    void SetIcon(uint32_t number);
    const QPixmap& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUserItem::IconProvider m_icons;
    bool m_iconSetIsDataFile;
    uint32_t m_number = 0;
    QPixmap m_picture;
};

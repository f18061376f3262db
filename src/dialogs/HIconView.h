#pragma once

#include "widgets/HUserItem.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

// Shows one user icon at its top-left corner on the panel colour, blended with it whichever kind
// of set it comes from, so its clear pixels show the panel on any theme.
class HIconView : public QWidget {
    Q_OBJECT
public:
    // iconSetIsDataFile no longer changes the drawing; it stays for the callers.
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
    uint32_t m_number = 0;
    QPixmap m_picture;
};

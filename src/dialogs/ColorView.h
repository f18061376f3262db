#pragma once

#include "kit/Message.h"

#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// A colour swatch: filled with its colour and outlined in black. A click opens the colour
// selector preset to it; the selector's choice arrives as message 59 with "color", and closing
// the selector without choosing leaves the swatch as it was.
class ColorView : public QWidget {
    Q_OBJECT
public:
    ColorView(const QString& name, int32_t rgb, QWidget* parent = nullptr);

    // 0x00RRGGBB.
    int32_t Color() const;
    void SetColor(int32_t rgb);
    // 59 ("color"): takes the colour and repaints.
    void MessageReceived(const kit::Message& message);

    // Opens the colour selector (what a click does); it stays reachable while open.
    void OpenSelector();
    QColorDialog* Selector() const { return m_selector; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_color;
    QPointer<QColorDialog> m_selector;
};

#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;

// The line along the bottom of a news window: a label and, while a request is on its way,
// moving barber-pole stripes at its right end.
class HNewsCaption : public QWidget {
    Q_OBJECT
public:
    explicit HNewsCaption(QWidget* parent = nullptr);

    void SetLabel(const QString& text);
    QString Label() const;
    void StartBarberPole();
    void StopBarberPole();
    bool IsBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect PoleRect() const;

    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    QPixmap m_stripes;
    bool m_busy = false;
    int m_phase = 5;
};

#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The small caption under a list: the number of its rows, right-aligned in a 10-point font,
// and a busy indicator (moving stripes at the right end) while a listing is on its way. It
// counts the rows on every pulse and changes the text only when the count changed. The file
// windows and the news windows use it.
class HFileCaption : public QWidget {
    Q_OBJECT
public:
    using Counter = std::function<int()>;

    // counter: the rows to count; empty shows no count. The indicator starts at once.
    explicit HFileCaption(Counter counter, QWidget* parent = nullptr);
    ~HFileCaption() override;

    // "1 item", "n items".
    void SetNumber(int n);
    void SetLabel(const QString& text);
    QString Label() const;
    void StartBarberPole();
    void StopBarberPole();
    bool IsBusy() const { return m_busy; }
    void Pulse();
    int Phase() const { return m_phase; }

    static QString NumberText(int n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect PoleRect() const;
    void ShowText();

    Counter m_counter;
    QLabel* m_text = nullptr;
    QTimer* m_pulse = nullptr;
    QPixmap* m_pole = nullptr;
    QString m_full;
    int m_shown = -1;
    int m_phase = 5;
    bool m_busy = false;
};

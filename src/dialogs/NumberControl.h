#pragma once

#include <QLineEdit>

#include <cstdint>

// A text field that holds only the decimal digits 0 to 9, whether typed, pasted or dropped.
class NumberControl : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberControl(int32_t value = 0, QWidget* parent = nullptr);

    // The text read as a decimal number; an empty text is 0, a text past the int32 range
    // gives its largest value.
    int32_t Value() const;
    void SetValue(int32_t value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include <QDialog>

class QLineEdit;

// The first start's question for the name others see: prefilled, so OK and Cancel alike leave
// a real name (Cancel keeps the prefilled one). Its field is named "nick".
class FirstNickDialog : public QDialog {
    Q_OBJECT
public:
    FirstNickDialog(const QString& prefilled, QWidget* parent = nullptr);

    // What OK takes: the field's text trimmed, or the prefilled name when that leaves nothing.
    QString Nick() const;
    QLineEdit* Field() const { return m_field; }

private:
    QString m_prefilled;
    QLineEdit* m_field = nullptr;
};

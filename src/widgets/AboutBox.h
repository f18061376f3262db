#pragma once

#include <QDialog>

// "About Kobaltrine": the program's name, version and what it is for, its licence, the
// credits for its pictures and sounds, and where to find the project. Sized to its text.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kHomePage = "https://kobaltrine.org/";
    static constexpr const char* kContact = "maintainers@kobaltrine.org";

    explicit AboutBox(QWidget* parent = nullptr);

    // The texts, top to bottom (tests read them).
    static QString Description();
    static QString Licence();
    static QString Credits();

    // Opens one box without blocking the caller; it deletes itself when closed.
    static AboutBox* Open(QWidget* parent);
};

#pragma once

#include "engine/SessionMessages.h"
#include "kit/Messenger.h"

#include <QMessageBox>

#include <string>

// Asks whether to trust the certificate of a TLS server met for the first time, showing its
// fingerprint, and tells the engine the answer (trust, or not: a closed box says no). Modeless,
// so the program goes on while the user reads; it deletes itself when it closes. Its buttons
// are named "trust" and "cancel".
class CertificateQuestion : public QMessageBox {
    Q_OBJECT
public:
    // `question` is the body of the engine's MSG_CERTIFICATE_QUESTION.
    CertificateQuestion(const hl::CertificateQuestion& question, kit::Messenger engine,
                        QWidget* parent = nullptr);
    ~CertificateQuestion() override;

    static QString Text(const hl::CertificateQuestion& question);

private:
    void Answer(bool trust);

    kit::Messenger m_engine;
    std::string m_fingerprint;
    bool m_answered = false;
};

#include "dialogs/CertificateQuestion.h"

#include "engine/HLMessages.h"

#include <QPushButton>

CertificateQuestion::CertificateQuestion(const hl::CertificateQuestion& question,
                                         kit::Messenger engine, QWidget* parent)
    : QMessageBox(QMessageBox::Question, tr("New Server Certificate"), Text(question),
                  QMessageBox::NoButton, parent),
      m_engine(std::move(engine)),
      m_fingerprint(question.fingerprint)
{
    setObjectName(QStringLiteral("certificate_question"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* trust = addButton(tr("Trust and Connect"), QMessageBox::AcceptRole);
    trust->setObjectName(QStringLiteral("trust"));
    QPushButton* cancel = addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    connect(this, &QMessageBox::buttonClicked, this,
            [this, trust](QAbstractButton* button) { Answer(button == trust); });
    // Closed any other way, the certificate is not trusted, and the connect stops waiting.
    connect(this, &QDialog::finished, this, [this] { Answer(false); });
}

CertificateQuestion::~CertificateQuestion()
{
    Answer(false);
}

QString CertificateQuestion::Text(const hl::CertificateQuestion& question)
{
    const QString address = QString::fromStdString(question.address);
    const bool literalV6 = address.contains(QLatin1Char(':'));
    const QString where = (literalV6 ? QLatin1Char('[') + address + QLatin1Char(']') : address) +
                          QLatin1Char(':') + QString::number(question.port);
    QString fingerprint = QString::fromStdString(question.fingerprint);
    // Sixteen pairs a line: the two halves read side by side with what the owner gave.
    if (fingerprint.size() == 95) fingerprint[47] = QLatin1Char('\n');
    QString text = tr("This is the first secure connection to %1. Its certificate has the SHA-256 "
                      "fingerprint\n\n%2\n\n")
                       .arg(where, fingerprint);
    const std::string& problem = question.problem;
    if (!problem.empty()) {
        text += tr("It is not signed by an authority this computer knows (%1), as is usual for "
                   "these servers.\n\n")
                    .arg(QString::fromStdString(problem));
    }
    text +=
        tr("If the server's owner gave you this fingerprint, or you trust this network, "
           "trust the certificate: it is kept, and a later connection that shows another "
           "one is refused.");

    return text;
}

void CertificateQuestion::Answer(bool trust)
{
    if (m_answered) return;
    m_answered = true;
    m_engine.SendMessage(
        kit::Message::Of(MSG_CERTIFICATE_ANSWER, hl::CertificateAnswer{m_fingerprint, trust}));
}

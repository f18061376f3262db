#pragma once

// Typed bodies of the session's commands and events: connect, the certificate question and its
// answer, login, the server's name and version, and the end of a connect that failed. Texts are
// UTF-8.

#include <cstdint>
#include <string>

namespace hl {

// H_CONNECT: where to connect, and how.
struct ConnectRequest {
    std::string address;
    uint16_t port = 0;
    // Over TLS, the certificate checked against the trusted ones.
    bool tls = false;
    // Trust an unknown or changed certificate without asking (the terminal client's
    // --accept-new-certificate).
    bool acceptNewCertificate = false;
};

// H_CONNECTED: the connection is open and the handshake answered.
struct Connected {
    bool tls = false;
    std::string fingerprint;  // over TLS: the server certificate's SHA-256
};

// MSG_CERTIFICATE_QUESTION: a TLS server whose certificate is not trusted yet. The connect waits
// for MSG_CERTIFICATE_ANSWER (or a close) before it goes on.
struct CertificateQuestion {
    std::string address;
    uint16_t port = 0;
    std::string fingerprint;
    std::string problem;  // what the chain check found, "" when nothing
    std::string file;     // where trust is kept
};

// MSG_CERTIFICATE_ANSWER: the user's word on the question with this fingerprint.
struct CertificateAnswer {
    std::string fingerprint;
    bool accept = false;
};

// H_LOGIN: who logs in. An empty nick logs in under the default one.
struct LoginRequest {
    std::string login;
    std::string password;
    std::string nick;
    uint16_t icon = 0;
    // Answer the server's agreement without asking.
    bool agreeByItself = false;
};

// H_SERVER_VERSION_RECEIVED: what the login reply said of the server.
struct ServerIdentity {
    std::string name;  // "" when the server sent none
    int32_t version = 0;
};

// MSG_TASK_REMOVE_ALL: every progress row goes (a connection failed or closed). Marked when a
// connect failed, so that a client without windows can tell that end from the others.
struct TasksCleared {
    bool connectFailed = false;
};

}  // namespace hl

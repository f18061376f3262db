// kobaltrine-demo-server: a small Hotline server on the loopback address that shows every
// feature of the clients without a server on the internet. It keeps everything in memory.

#include "DemoServer.h"
#include "DemoSite.h"

#include "kit/SelfSignedIdentity.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Options {
    long port = 0;
    std::string portFile;
    std::string name;
    bool extended = false;
    bool exitWithParent = false;
    bool tls = false;
};

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: kobaltrine-demo-server [--port PORT] [--port-file FILE] [--name NAME]\n"
                 "                              [--extended] [--tls] [--exit-with-parent]\n"
                 "                              [--version]\n"
                 "A Hotline server on 127.0.0.1 with users, chat, messages, files and news.\n"
                 "  --port PORT         listen on PORT and PORT + 1 for transfers (default: a\n"
                 "                      free pair)\n"
                 "  --port-file FILE    write the port to FILE once the server listens\n"
                 "  --name NAME         the server name sent with the login reply\n"
                 "  --extended          answer the extended mode request\n"
                 "  --tls               speak TLS on both ports, with a certificate made at\n"
                 "                      start and kept in memory (its fingerprint is printed)\n"
                 "  --exit-with-parent  end when the program that started it ends\n"
                 "  --version           show the program's version\n");
}

// Written under another name first, so a reader never sees half a number.
bool WritePortFile(const std::string& path, uint16_t port)
{
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return false;
    const bool written = std::fprintf(file, "%u\n", unsigned(port)) > 0;
    if (std::fclose(file) != 0 || !written) return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Parses the arguments; 0 to go on, else the exit status.
int Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return -1;
        }
        if (arg == "--version") {
            std::printf("kobaltrine-demo-server %s\n", KOB_VERSION_STRING);
            return -1;
        }
        if (arg == "--extended") {
            options.extended = true;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--exit-with-parent") {
            options.exitWithParent = true;
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            options.port = std::strtol(argv[++i], &end, 10);
            // The transfer port is the next one, so the last port cannot be taken.
            if (*end != '\0' || options.port < 0 || options.port > 65534) {
                std::fprintf(stderr, "kobaltrine-demo-server: --port takes 0 to 65534\n");
                return 2;
            }
        } else if (arg == "--port-file" && hasValue) {
            options.portFile = argv[++i];
        } else if (arg == "--name" && hasValue) {
            options.name = argv[++i];
        } else {
            Usage(stderr);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = Parse(argc, argv, options); status != 0) {
        return status < 0 ? 0 : status;
    }
    if (options.exitWithParent) {
        // A parent that is already gone cannot send the signal any more.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) return 0;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);

    demo::DemoSite site;
    demo::FillDemoSite(site);
    if (!options.name.empty()) site.name = options.name;
    site.extended = options.extended;

    demo::DemoServer server(site);
    std::string fingerprint;
    if (options.tls) {
        // Made for this run only: nothing to keep, nothing to leak.
        const auto identity = kit::SelfSignedIdentity::Make("localhost");
        if (!identity) {
            std::fprintf(stderr, "kobaltrine-demo-server: could not make a TLS certificate\n");
            return 1;
        }
        fingerprint = kit::SelfSignedIdentity::Fingerprint(*identity);
        server.UseTls(*identity);
    }
    if (!server.Listen(uint16_t(options.port))) {
        if (options.port == 0) {
            std::fprintf(stderr,
                         "kobaltrine-demo-server: found no free pair of ports on 127.0.0.1\n");
        } else {
            std::fprintf(stderr,
                         "kobaltrine-demo-server: cannot listen on 127.0.0.1 ports %ld and %ld "
                         "(in use?)\n",
                         options.port, options.port + 1);
        }
        return 1;
    }
    if (!options.portFile.empty() && !WritePortFile(options.portFile, server.Port())) {
        std::fprintf(stderr, "kobaltrine-demo-server: cannot write %s: %s\n",
                     options.portFile.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u, transfers on %u%s\n", unsigned(server.Port()),
                unsigned(server.Port() + 1), options.tls ? ", over TLS" : "");
    if (options.tls) {
        std::printf("certificate SHA-256 fingerprint: %s\n", fingerprint.c_str());
        std::printf("connect with hotlines://127.0.0.1:%u/\n", unsigned(server.Port()));
    }
    server.Run();
}

#include "kit/TlsSession.h"

#include "kit/Paths.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace kit {

namespace {

using ForClientFn = TlsSession* (*)(int, const std::string*, std::string*);
using ForServerFn = TlsSession* (*)(int, const TlsIdentity*, std::string*);

struct Module {
    ForClientFn forClient = nullptr;
    ForServerFn forServer = nullptr;
    std::string error;
};

// Once per process, from whichever thread asks first; kept loaded for the rest of the run.
const Module& Load()
{
    static const Module module = [] {
        Module m;
        for (const std::filesystem::path& candidate : Paths::ModuleCandidates(
                 "libkobaltrine_tls.so", KOB_TLS_INSTALL_PATH, KOB_TLS_BUILD_PATH)) {
            const std::string path = candidate.string();
            void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                if (m.error.empty()) m.error = dlerror();
                continue;
            }
            m.forClient = reinterpret_cast<ForClientFn>(dlsym(library, "kob_tls_for_client"));
            m.forServer = reinterpret_cast<ForServerFn>(dlsym(library, "kob_tls_for_server"));
            if (m.forClient && m.forServer) {
                m.error.clear();
                return m;
            }
            m = Module{{}, {}, path + " is not the program's TLS module"};
            dlclose(library);
        }
        return m;
    }();
    return module;
}

}  // namespace

std::unique_ptr<TlsSession> TlsSession::ForClient(int fd, const std::string& serverName,
                                                  std::string* error)
{
    const Module& module = Load();
    if (!module.forClient) {
        *error = "TLS is not available: " + module.error;
        return nullptr;
    }
    return std::unique_ptr<TlsSession>(module.forClient(fd, &serverName, error));
}

std::unique_ptr<TlsSession> TlsSession::ForServer(int fd, const TlsIdentity& identity,
                                                  std::string* error)
{
    const Module& module = Load();
    if (!module.forServer) {
        *error = "TLS is not available: " + module.error;
        return nullptr;
    }
    return std::unique_ptr<TlsSession>(module.forServer(fd, &identity, error));
}

}  // namespace kit

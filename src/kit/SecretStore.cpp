/*
 * Reads, writes and removes passwords in the desktop keyring through libsecret's blocking calls.
 * Lookup, Store and Clear each ask SessionBusThere first and give up without a bus, before
 * libsecret is called at all. They find entries by the same attributes: the key goes in as "user"
 * and the service as "server", and a change to that mapping in one has to be made in the others.
 */
#include "kit/SecretStore.h"

#include <libsecret/secret.h>

#include <sys/stat.h>

#include <cstdlib>

namespace kit {

namespace {

// QtKeychain's schema (its libsecret backend): never change, or the desktop program's entries
// are no longer found. The schema's name is not matched: entries are found by attributes.
const SecretSchema* KeychainSchema()
{
    // Static, so the pointer handed out stays valid for the whole run. The null name ends the
    // attribute list.
    static const SecretSchema schema = {"org.qt.keychain",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"type", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Takes ownership of the error and frees it, so the caller must not use it afterwards. Null is
// allowed and gives the fallback text.
std::string TakeMessage(GError* error)
{
    std::string text = error && error->message ? error->message : "the keyring did not answer";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

bool SecretStore::SessionBusThere()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus, which must be a
    // socket; a plain file of that name does not count.
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

SecretStore::Status SecretStore::Lookup(const std::string& service, const std::string& key,
                                        std::string* secret, std::string* why)
{
    if (!SessionBusThere()) {
        if (why) *why = "no session bus";
        return Status::Unavailable;
    }
    GError* error = nullptr;
    // The null cancellable means the call cannot be cancelled and blocks until it is answered. The
    // name and value pairs must end with a nullptr.
    gchar* found =
        secret_password_lookup_sync(KeychainSchema(), nullptr, &error, "user", key.c_str(),
                                    "server", service.c_str(), "type", "plaintext", nullptr);
    if (error) {
        const std::string text = TakeMessage(error);
        if (why) *why = text;
        return Status::Unavailable;
    }
    // A null result without an error means the keyring answered and has no match, unlike the
    // failure above.
    if (!found) return Status::NotFound;
    if (secret) *secret = found;
    // The secret has been copied by now. libsecret's own free function wipes the memory before
    // releasing it, and it runs even when the caller passed no place for the secret.
    secret_password_free(found);
    return Status::Found;
}

bool SecretStore::Store(const std::string& service, const std::string& key,
                        const std::string& secret, std::string* why)
{
    if (!SessionBusThere()) {
        if (why) *why = "no session bus";
        return false;
    }
    GError* error = nullptr;
    // The label is only for people browsing the keyring; lookups go by the attributes.
    const std::string label = key + "@" + service;
    const gboolean stored = secret_password_store_sync(
        KeychainSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        "user", key.c_str(), "server", service.c_str(), "type", "plaintext", nullptr);
    // A refusal can come without an error object, in which case TakeMessage supplies the text.
    if (error || !stored) {
        const std::string text = TakeMessage(error);
        if (why) *why = text;
        return false;
    }
    return true;
}

bool SecretStore::Clear(const std::string& service, const std::string& key)
{
    if (!SessionBusThere()) return false;
    GError* error = nullptr;
    // No "type" is given, so entries of any type for this user and server match. The result is
    // ignored: having nothing to remove also counts as success.
    secret_password_clear_sync(KeychainSchema(), nullptr, &error, "user", key.c_str(), "server",
                               service.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

}  // namespace kit

// The launcher's default CDN: a game (the sample game unless told otherwise) published into a cache
// folder (again only when its project or code changed), its update lists signed with a key generated
// into that folder, and served from 127.0.0.1 on an ephemeral port for as long as the object lives.
// Serve() serves a tree published elsewhere the same way (--serve).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace zemra {

class EmbeddedCdn {
public:
    ~EmbeddedCdn();
    // Publishes `project` (a zemra-publish project file) into cache/cdn and cache/package and
    // serves cache/cdn; nullopt (with `error`) when either fails.
    static std::unique_ptr<EmbeddedCdn> Start(const std::string &project, const std::string &cache, std::string &error);
    // Serves the CDN tree `root` as it is (Package() and PublicKey() stay empty).
    static std::unique_ptr<EmbeddedCdn> Serve(const std::string &root, std::string &error);

    const std::string &Url() const { return _url; } // "http://127.0.0.1:<port>/"
    const std::string &Package() const { return _package; }
    // The public key of the cache's signing key (the boot's UpdateListPublicKey).
    const std::string &PublicKey() const { return _publicKey; }

private:
    std::unique_ptr<httplib::Server> _server;
    std::unique_ptr<std::thread> _thread;
    std::string _url, _package, _publicKey;
};

} // namespace zemra

#include "embedded_cdn.h"

#include "publisher/publisher.h"
#include "zemra/platform/formats/ed25519.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

namespace zemra {

namespace fs = std::filesystem;

namespace {

bool Publish(const std::string &project, const fs::path &cache, const std::string &key, std::string &error) {
    auto loaded = PublishProject::Load(project, &error);
    if (!loaded) return false;
    PublishOptions options;
    options.signingKey = key;
    options.out = (cache / "cdn").string();
    options.package = (cache / "package").string();
    auto result = Publisher::Publish(*loaded, options);
    if (!result.ok) error = result.error;
    return result.ok;
}

} // namespace

std::unique_ptr<EmbeddedCdn> EmbeddedCdn::Start(const std::string &project, const std::string &cache,
                                                std::string &error) {
    if (!fs::exists(project)) {
        error = "the project file " + project + " is missing (build it with ./dev run)";
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(cache, ec);
    // The cache's own signing key; a new key means lists signed by none, so the trees start over.
    const fs::path keyFile = fs::path(cache) / "signing-key.pem";
    std::string key;
    try {
        if (!fs::exists(keyFile)) {
            fs::remove_all(fs::path(cache) / "cdn", ec);
            fs::remove_all(fs::path(cache) / "package", ec);
            Ed25519::WritePrivateKeyFile(keyFile, Ed25519::Generate().privatePem);
        }
        key = Ed25519::ReadPrivateKeyFile(keyFile);
    } catch (const std::exception &e) {
        error = std::string("the embedded CDN's signing key: ") + e.what();
        return nullptr;
    }
    // A rebuilt code image is other bytes under the same hot version, which the publisher refuses
    // to replace: the cache is ours, so it starts over.
    if (!Publish(project, cache, key, error)) {
        fs::remove_all(fs::path(cache) / "cdn", ec);
        fs::remove_all(fs::path(cache) / "package", ec);
        if (!Publish(project, cache, key, error)) {
            error = "publishing " + project + " failed: " + error;
            return nullptr;
        }
    }
    auto cdn = Serve((fs::path(cache) / "cdn").string(), error);
    if (!cdn) return nullptr;
    cdn->_package = (fs::path(cache) / "package").string();
    cdn->_publicKey = Ed25519::PublicKeyOf(key);
    return cdn;
}

std::unique_ptr<EmbeddedCdn> EmbeddedCdn::Serve(const std::string &root, std::string &error) {
    auto cdn = std::unique_ptr<EmbeddedCdn>(new EmbeddedCdn());
    cdn->_server = std::make_unique<httplib::Server>();
    // One connection per transfer slot for the whole boot, and small answers sent at once (with
    // Nagle's rule a response written in two pieces waits for the client's delayed acknowledgement).
    cdn->_server->set_keep_alive_max_count(100000);
    cdn->_server->set_tcp_nodelay(true);
    if (!fs::is_directory(root) || !cdn->_server->set_mount_point("/", root)) {
        error = "cannot serve " + root + ": not a folder";
        return nullptr;
    }
    int port = cdn->_server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        error = "cannot listen on 127.0.0.1";
        return nullptr;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    cdn->_thread = std::make_unique<std::thread>([server = cdn->_server.get(), ended] {
        server->listen_after_bind();
        ended->store(true);
    });
    // stop() does nothing before the listener runs, so a run that ends at once would wait on it
    // forever: it is running (or already over) before anyone can stop it.
    while (!cdn->_server->is_running() && !ended->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cdn->_url = "http://127.0.0.1:" + std::to_string(port) + "/";
    return cdn;
}

EmbeddedCdn::~EmbeddedCdn() {
    if (_server) _server->stop();
    if (_thread && _thread->joinable()) _thread->join();
}

} // namespace zemra

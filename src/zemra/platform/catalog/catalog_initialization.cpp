// CatalogSystem: initialization, catalog loads and catalog updates.
#include "zemra/platform/catalog/catalog_system.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/detail/catalog_operation.h"
#include "zemra/platform/catalog/detail/text_fetch.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

namespace zemra {
namespace {

// Settings shared by the whole process. The initial values here are also the reset values, since a
// reset assigns a fresh InitState.
struct InitState {
    std::string settingsId = "{StreamingAssets}/addressable/settings.json";
    bool disableUpdateOnStart = false;
};

// The reset hook is registered once, on first use; before that there is nothing to reset. The
// reset assigns in place, so references handed out earlier stay valid but show the default values.
InitState &State() {
    static InitState state;
    static const bool registered = ResetRegistry::Register("CatalogSystem init", [] { state = InitState{}; });
    (void)registered;
    return state;
}

using Op = std::shared_ptr<detail::CatalogOperation>;
using Parsed = std::function<void(std::shared_ptr<ResourceLocator> locator, const std::string &error)>;

// Fetches and parses one catalog into a locator named `name` (the catalog's id as written, unless
// it replaces a loaded one).
void FetchCatalog(const std::string &id, const std::string &name, Parsed done) {
    // The resolved address is used for the fetch and in parse errors, while `name` becomes the
    // locator's id.
    std::string url = detail::ResolveFileId(id);
    detail::FetchText(url, [name, url, done](const std::string &body, const std::string &error) {
        // `done` gets either a locator and an empty error, or null and the reason.
        if (!error.empty()) return done(nullptr, error);
        std::string why;
        auto file = CatalogFile::Parse(body, url, &why);
        if (!file) return done(nullptr, why);
        auto locator = std::make_shared<ResourceLocator>(name, *file);
        // Taken over the bytes as received, because update checks compare it with the published
        // hash file. Parsing and writing the catalog again could change the hash.
        locator->SetCatalogHash(Md5::Hex(body));
        done(locator, {});
    });
}

// Loads the catalogs one after the other; adds all of them, or none on the first failure.
void LoadCatalogs(Op op, std::vector<std::string> ids, size_t next,
                  std::shared_ptr<std::vector<std::shared_ptr<ResourceLocator>>> loaded) {
    // Nobody holds the operation any more, so the chain stops and the catalogs read so far are
    // dropped without being added.
    if (op->refCount <= 0) return;
    // Nothing is registered before this point, which is what makes the load all or nothing. An
    // empty list succeeds at once.
    if (next == ids.size()) {
        for (auto &l : *loaded) CatalogSystem::AddResourceLocator(l);
        op->Succeed();
        return;
    }
    // Copied out first because the closure below takes over `ids`.
    std::string id = ids[next];
    FetchCatalog(
        id, id,
        [op, ids = std::move(ids), next, loaded](std::shared_ptr<ResourceLocator> locator, const std::string &error) {
            if (!locator) return op->Fail(error);
            loaded->push_back(std::move(locator));
            // The next fetch starts when the previous catalog has been parsed, so the load order
            // follows the list. For {a, b}, step 0 fetches a, step 1 fetches b and step 2 adds
            // both.
            LoadCatalogs(op, ids, next + 1, loaded);
        });
}

// Swaps the extension, or appends one if the last path component has none: "x/catalog.json" gives
// "x/catalog.hash" and "v1.2/catalog" gives "v1.2/catalog.hash". The slash test keeps a dot in a
// directory name from being taken for an extension.
std::string HashIdOf(const std::string &catalogId) {
    auto dot = catalogId.rfind('.');
    auto slash = catalogId.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return catalogId + ".hash";
    return catalogId.substr(0, dot) + ".hash";
}

// Returns the first match in load order, or null.
std::shared_ptr<ResourceLocator> FindLocator(const std::string &locatorId) {
    for (const auto &l : CatalogSystem::ResourceLocators())
        if (l->LocatorId() == locatorId) return l;
    return nullptr;
}

// A hash file often ends in a line break, which would make an equal hash compare as different.
// Leading blanks and tabs are kept.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace

void CatalogSystem::SetSettingsId(std::string id) { State().settingsId = std::move(id); }
const std::string &CatalogSystem::SettingsId() { return State().settingsId; }
void CatalogSystem::SetDisableCatalogUpdateOnStart(bool disable) { State().disableUpdateOnStart = disable; }
bool CatalogSystem::DisableCatalogUpdateOnStart() { return State().disableUpdateOnStart; }

// Runs in two stages: the settings file gives the list of catalog ids, then LoadCatalogs fetches
// them in that order. A failure in either stage fails the one operation returned here.
OperationHandle CatalogSystem::Initialize() {
    auto op = detail::NewOperation("Initialize");
    std::string url = detail::ResolveFileId(State().settingsId);
    detail::FetchText(url, [op, url](const std::string &body, const std::string &error) {
        if (!error.empty()) return op->Fail(error);
        std::vector<std::string> ids;
        // JsonValue reports bad JSON or fields by throwing, and this callback turns that into a
        // failed operation. The load itself starts outside the try block, so its errors aren't
        // reported as bad settings.
        try {
            JsonValue settings = JsonValue::Parse(body);
            for (const auto &id : settings.At("catalogs").Elements()) ids.push_back(id.AsString());
        } catch (const std::exception &e) {
            return op->Fail("Bad settings " + url + ": " + e.what());
        }
        LoadCatalogs(op, std::move(ids), 0, std::make_shared<std::vector<std::shared_ptr<ResourceLocator>>>());
    });
    return OperationHandle(op);
}

OperationHandle CatalogSystem::LoadContentCatalog(const std::string &id, bool autoRelease) {
    auto op = detail::NewOperation("LoadContentCatalog " + id);
    op->autoRelease = autoRelease;
    LoadCatalogs(op, {id}, 0, std::make_shared<std::vector<std::shared_ptr<ResourceLocator>>>());
    return OperationHandle(op);
}

// Fetches just the small hash file, never the catalog. The operation succeeds whether or not there
// is an update; the answer is in updateAvailable.
OperationHandle CatalogSystem::CheckForCatalogUpdate(const std::string &locatorId, const std::string &remoteCatalogId) {
    auto op = detail::NewOperation("CheckForCatalogUpdate " + locatorId);
    detail::FetchText(detail::ResolveFileId(HashIdOf(remoteCatalogId)),
                      [op, locatorId](const std::string &body, const std::string &error) {
                          if (!error.empty()) return op->Fail(error);
                          // Looked up after the fetch, since the set of loaded catalogs may have
                          // changed in the meantime.
                          auto locator = FindLocator(locatorId);
                          if (!locator) return op->Fail("No catalog " + locatorId + " is loaded");
                          op->updateAvailable = Trimmed(body) != locator->CatalogHash();
                          op->Succeed();
                      });
    return OperationHandle(op);
}

// Fetches the hash file first, then the catalog. The fresh locator takes the id of the one it
// replaces, so later checks and updates still find it under locatorId.
OperationHandle CatalogSystem::UpdateCatalog(const std::string &locatorId, const std::string &remoteCatalogId) {
    auto op = detail::NewOperation("UpdateCatalog " + locatorId);
    detail::FetchText(detail::ResolveFileId(HashIdOf(remoteCatalogId)),
                      [op, locatorId, remoteCatalogId](const std::string &hashText, const std::string &error) {
                          if (!error.empty()) return op->Fail(error);
                          std::string expected = Trimmed(hashText);
                          FetchCatalog(
                              remoteCatalogId, locatorId,
                              [op, locatorId, expected, remoteCatalogId](std::shared_ptr<ResourceLocator> fresh,
                                                                         const std::string &why) {
                                  if (!fresh) return op->Fail(why);
                                  // The two files are fetched separately and may come from
                                  // different releases. On a mismatch the loaded catalog stays in
                                  // place.
                                  if (fresh->CatalogHash() != expected)
                                      return op->Fail("Catalog " + remoteCatalogId + " does not match its hash file");
                                  auto old = FindLocator(locatorId);
                                  if (!old) return op->Fail("No catalog " + locatorId + " is loaded");
                                  // Same place in the load order, same id, new content.
                                  const auto &updated = fresh;
                                  // Must be a copy, since the list is cleared next. Adding
                                  // everything again keeps the order: a, old, c becomes a, fresh,
                                  // c.
                                  std::vector<std::shared_ptr<ResourceLocator>> all = CatalogSystem::ResourceLocators();
                                  CatalogSystem::ClearResourceLocators();
                                  for (auto &l : all) CatalogSystem::AddResourceLocator(l == old ? updated : l);
                                  // The locator is replaced even when the content is the same; the
                                  // flag then tells the caller that nothing changed.
                                  op->updateAvailable = old->CatalogHash() != updated->CatalogHash();
                                  op->Succeed();
                              });
                      });
    return OperationHandle(op);
}

} // namespace zemra

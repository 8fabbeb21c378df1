// The hello game's code image: the smallest hot-loaded game. It registers one behaviour, which its
// "Launch" scene places. On its first frame the behaviour loads the game's config and greeting
// (text assets in remote bundles) through the asset catalog and logs the greeting; then it counts
// frames. Everything a game team must write is here and in the content folder beside it.
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/hotcode/code_image.h"

namespace hello_game {

class HelloGame : public zemra::Behaviour {
public:
    std::string greetingKey = "Greeting";

    void OnFirstFrame() override {
        zemra::LogConsole::Info("hello-game: started");
        _config = zemra::CatalogSystem::LoadAsset<zemra::TextAsset>("HelloConfig");
        auto alive = LifeToken(); // the scene may end before the loads do
        _config.AddCompleted([this, alive](zemra::OperationHandle &config) {
            if (!*alive) return;
            auto text = config.ResultAs<zemra::TextAsset>();
            auto parsed = text ? zemra::JsonValue::TryParse(text->Text()) : std::nullopt;
            if (!parsed || !parsed->IsObject()) {
                zemra::LogConsole::Error("hello-game: HelloConfig is missing or not a JSON object");
                return;
            }
            _player = parsed->Has("player") ? parsed->At("player").AsString() : "player";
            _greeting = zemra::CatalogSystem::LoadAsset<zemra::TextAsset>(greetingKey);
            _greeting.AddCompleted([this, alive](zemra::OperationHandle &greeting) {
                if (!*alive) return;
                auto text = greeting.ResultAs<zemra::TextAsset>();
                if (!text) {
                    zemra::LogConsole::Error("hello-game: " + greetingKey + ": " + greeting.Error());
                    return;
                }
                zemra::LogConsole::Info("hello-game: " + text->Text() + ", " + _player + "!");
            });
        });
    }

    void Update() override { ++_frames; }

    void OnDestroy() override {
        zemra::LogConsole::Info("hello-game: ran " + std::to_string(_frames) + " frames");
        if (_greeting.IsValid()) _greeting.Release();
        if (_config.IsValid()) _config.Release();
    }

private:
    zemra::OperationHandle _config, _greeting;
    std::string _player;
    int64_t _frames = 0;
};

void RegisterTypes() {
    zemra::TypeRegistry::Register<HelloGame>("Hello.Game", zemra::TypeKind::Class, {"zemra.Behaviour"});
    zemra::BehaviourTypes::Register<HelloGame>("HelloGame").Field("greetingKey", &HelloGame::greetingKey);
}

} // namespace hello_game

ZEMRA_CODE_IMAGE("Hello.Game", hello_game::RegisterTypes);

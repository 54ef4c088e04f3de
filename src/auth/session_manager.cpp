#include "auth/session_manager.h"

#include <stdexcept>

#include "core/base64.h"
#include "core/logging.h"
#include "platform/atomic_file.h"
#include "platform/data_protection.h"
#include "platform/json_document.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

std::shared_ptr<spdlog::logger> log() {
    return get_logger("Session");
}

// A member that holds nothing: null, false, zero, or an empty text, list or mapping.
bool is_empty_member(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value == 0;
    if (value.is_string()) return value.get<std::string>().empty();
    return value.empty();
}

User user_from(const Json& mapping) {
    const Json provider = mapping.value("provider", Json());
    if (provider == "google") return GoogleUser::from_dict(mapping);
    if (provider == "local") return LocalUser::from_dict(mapping);
    return DiscordUser::from_dict(mapping);
}

}  // namespace

SessionManager::SessionManager() {
    load();
}

std::filesystem::path SessionManager::path() const {
    return platform::program_folder() / "config" / "session.json";
}

void SessionManager::load() {
    const auto file = path();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    try {
        // Size and nesting are checked before anything walks the document: the file sits in a
        // folder the user can write, and the program may run elevated.
        platform::JsonFile loaded = platform::load_json_file(file, platform::kSmallJsonFileLimits);
        if (loaded.status == platform::JsonFileStatus::Missing) return;
        if (loaded.status != platform::JsonFileStatus::Ok) throw std::runtime_error(loaded.error);
        const Json stored = std::move(loaded.document);
        if (!stored.is_object())
            throw std::runtime_error("the session file does not hold an object");
        const auto member = stored.find("user");
        if (member == stored.end() || is_empty_member(*member)) return;
        if (!member->is_object()) throw std::runtime_error("the user entry is not a mapping");

        User user = user_from(*member);
        bound_stored_user(user);
        std::optional<ForeignToken> foreign;
        const std::string stored_token = user.access_token;
        if (!stored_token.empty()) {
            const auto blob = base64_decode(stored_token);
            if (blob && platform::looks_protected(*blob)) {
                if (const auto plain = platform::unprotect_data(*blob)) {
                    user.access_token = platform::decode_utf8_lossy(std::string_view(
                        reinterpret_cast<const char*>(plain->data()), plain->size()));
                } else {
                    // Protected, but not for this account: never mistake the blob for a token.
                    foreign = ForeignToken{user.provider(), user.id, stored_token};
                    user.access_token.clear();
                }
            }
            // Otherwise a token from before tokens were protected: used as it is, and stored
            // protected at the next save.
        }
        user_ = std::move(user);
        foreign_token_ = std::move(foreign);
        log()->info("Session restored for {}", user_->display_name());
    } catch (const std::exception& e) {
        log()->warn("Could not load session: {}", e.what());
        user_.reset();
        foreign_token_.reset();
    }
}

void SessionManager::save(const User& user) {
    user_ = user;
    try {
        Json record = user.to_dict();
        const std::string token = record["access_token"].get<std::string>();
        if (!token.empty()) {
            foreign_token_.reset();
            const auto blob = platform::protect_data(platform::Bytes(token.begin(), token.end()));
            if (blob) {
                record["access_token"] = base64_encode(*blob);
            } else {
                // Never written in the clear; the token stays in memory for this run.
                log()->warn("Could not protect the access token; it is not saved.");
                record["access_token"] = "";
            }
        } else if (foreign_token_ && foreign_token_->provider == user.provider() &&
                   foreign_token_->id == user.id) {
            record["access_token"] = foreign_token_->stored_text;
        } else {
            foreign_token_.reset();
        }

        Json out = Json::object();
        out["user"] = std::move(record);
        std::string error;
        if (!platform::write_file_atomically(path(), dump_json_file(out), &error)) {
            log()->error("Could not save session: {}", error);
        }
    } catch (const std::exception& e) {
        log()->error("Could not save session: {}", e.what());
    }
}

void SessionManager::clear() {
    user_.reset();
    foreign_token_.reset();
    std::error_code ec;
    std::filesystem::remove(path(), ec);  // a failure to delete is of no consequence here
}

}  // namespace keldo

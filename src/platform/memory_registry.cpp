/*
 * Keeps a registry tree in memory and turns it into JSON and back. Paths are split at backslashes,
 * and each part, like each value name, is looked up under its case-folded form while the spelling
 * it was stored with is kept beside it. The public operations take mutex_ and then walk the tree
 * with find or find_or_create, which do no locking themselves. Output goes either through to_json,
 * which builds a document, or through serialize, which writes text directly; both describe the
 * same structure, which from_json reads. Loading builds a separate tree first and swaps it in only
 * once the whole document was accepted.
 */
#include "platform/memory_registry.h"

#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace keldo::platform {

namespace {

RegError ok_error() {
    return {RegStatus::Ok, 0, {}};
}

RegError not_found(std::string message) {
    return {RegStatus::NotFound, 2 /* ERROR_FILE_NOT_FOUND */, std::move(message)};
}

// The answer to a null from find_or_create, whose single cause is a path with more than
// kMaxKeyDepth parts.
RegError too_deep() {
    return {
        RegStatus::Error, 87 /* ERROR_INVALID_PARAMETER */,
        "the key path is deeper than " + std::to_string(MemoryRegistry::kMaxKeyDepth) + " keys"};
}

// Appends a member to an ordered object without the object's linear search for an equal key:
// the tree's names are unique already.
void append_member(nlohmann::ordered_json& object, std::string name, nlohmann::ordered_json value) {
    // The ordered object is a vector of name and value pairs underneath, and the cast reaches that
    // vector's own emplace_back, which checks nothing. get_ptr yields null for a JSON value of
    // another kind, so `object` must have been made as an object, and a name passed twice would
    // end up in it twice.
    static_cast<nlohmann::ordered_json::object_t::Container&>(
        *object.get_ptr<nlohmann::ordered_json::object_t*>())
        .emplace_back(std::move(name), std::move(value));
}

// A JSON string as the library writes it without ASCII escapes: quotes, backslashes and
// control characters escaped, everything else as it is.
void append_json_string(std::string& out, std::string_view text) {
    // Declared outside the loop because `text` may be pointed at it and is read until the end of
    // the function.
    std::string repaired;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            // Stored text is valid UTF-8 already; a stray byte would make the file unreadable.
            repaired = decode_utf8_lossy(text);
            // The loop still walks the old bytes after this assignment, so it has to stop here.
            // Pure ASCII text never gets this far and is written without a copy.
            text = repaired;
            break;
        }
    }
    out.push_back('"');
    // Read as unsigned char: as a signed char, a byte from 0x80 up would be negative, pass the
    // test for control characters below and index the digits wrongly.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static constexpr char digits[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(digits[c >> 4]);
                    out.push_back(digits[c & 15]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void pad(std::string& out, std::size_t indent) {
    out.append(indent, ' ');
}

// The roots the tree holds, in the order in which serialize and to_json write them. The
// constructor, clear and from_json create an entry for each, which the writers count on when they
// call roots_.at.
constexpr RootKey kAllRoots[] = {RootKey::LocalMachine, RootKey::CurrentUser, RootKey::ClassesRoot,
                                 RootKey::Users};

// An empty result means that the type has no name; the writers then put its number in the file
// instead.
std::string type_name(std::uint32_t type) {
    return std::string(reg_type_name(type));
}

// Finds the type without regard to case, so a file with "reg_sz" loads like one with "REG_SZ".
// When no entry matches, `type` is left as it was.
bool type_from_name(const std::string& name, std::uint32_t& type) {
    for (const RegTypeName& entry : REG_TYPE_NAMES) {
        if (fold_registry_name(entry.name) == fold_registry_name(name)) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// Two lower-case digits per byte, upper half first: 0x1F becomes "1f". from_hex reads this back.
std::string to_hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

// Accepts digits of either case; an empty text gives no bytes and succeeds. An odd length is
// refused up front, which also keeps text[i + 1] inside the string. After a bad digit `out` holds
// the pairs decoded so far, so it is meaningful only when the result is true.
bool from_hex(const std::string& text, std::vector<std::uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace

namespace {

// Lower case of one code point for the scripts registry names are written in: Latin, Greek
// and Cyrillic. Other code points compare as they are.
char32_t fold_code_point(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0x80) return c;
    // 0xD7 is the multiplication sign, which sits among the capital letters but has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    // From here to 0x17E capitals and small letters alternate, so the lower case is the next code
    // point. Which of the two is even changes between the blocks: 0x100 pairs with 0x101, but
    // 0x139 with 0x13A. The parity test keeps small letters from being moved on to the next
    // capital.
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
    // The one capital of this block whose small letter lies outside it, back in Latin-1.
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;
    // 0x3A2 is an unassigned gap in the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    // Cyrillic has two distances: 0x400 to 0x40F lie 0x50 below their small letters, the main
    // alphabet after them 0x20.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

// Encodes one code point in one to four bytes, six bits in each byte after the first. For example
// 0x430 gives 0xC0 | 0x10 and 0x80 | 0x30, the bytes D0 B0.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// Yields the lookup key for key names and value names. It decodes each code point, folds it and
// encodes it again: the bytes D0 90 become 0x410, fold to 0x430 and come out as D0 B0. The result
// is for comparing only; the spelling to show or write is stored separately in `name`.
std::string fold_registry_name(std::string_view name) {
    // Names are compared as Windows compares them: without regard to case, in every script
    // that has case, not only in ASCII.
    const std::string text = decode_utf8_lossy(name);
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        char32_t c = p[i];
        std::size_t length = 1;
        if (c >= 0xF0) {
            c &= 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            length = 2;
        }
        // The lead byte has lost its length bits above; each following byte adds six more. The
        // bound on i + k keeps the read inside the text.
        for (std::size_t k = 1; k < length && i + k < n; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        append_utf8(out, fold_code_point(c));
        i += length;
    }
    return out;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do not matter: "\a\\b\"
// gives "a" and "b", and an empty path gives no parts, which means the root itself. The parts are
// views into `path` and must not outlive it.
std::vector<std::string_view> split_registry_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // find gives npos after the last backslash; min turns that into the end of the path, so
        // the last part is cut correctly and start + 1 ends the loop instead of wrapping round to
        // 0.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Copies just the field that belongs to the type and leaves the others at their defaults, so stale
// text or bytes from the caller are not stored. `out` is reset before `in` is read, so the two
// must be different objects.
bool normalize_registry_data(const RegData& in, RegData& out, std::string* error) {
    out = RegData{};
    out.type = in.type;
    switch (in.type) {
        case kRegDword:
            // 4294967295 still fits; 4294967296 is refused rather than cut to 0.
            if (in.number > std::numeric_limits<std::uint32_t>::max()) {
                if (error) *error = "number does not fit in REG_DWORD";
                return false;
            }
            out.number = in.number;
            break;
        case kRegQword: out.number = in.number; break;
        // The registry stores UTF-16, so text that is not valid UTF-8 arrives there with
        // U+FFFD in place of the broken bytes; the stand-ins keep it the same way.
        case kRegSz:
        case kRegExpandSz: out.text = decode_utf8_lossy(in.text); break;
        case kRegMultiSz:
            out.strings.reserve(in.strings.size());
            for (const auto& s : in.strings) out.strings.push_back(decode_utf8_lossy(s));
            break;
        default: out.bytes = in.bytes; break;
    }
    return true;
}

MemoryRegistry::MemoryRegistry() {
    for (RootKey root : kAllRoots) roots_[root].name = root_name(root);
}

std::string MemoryRegistry::short_root_name(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine: return "HKLM";
        case RootKey::CurrentUser: return "HKCU";
        case RootKey::ClassesRoot: return "HKCR";
        case RootKey::Users: return "HKU";
    }
    return "HKCU";
}

// These names are also the top-level member names of the JSON. from_json compares against them, so
// changing one makes files written before fail as an unknown hive.
std::string MemoryRegistry::root_name(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
        case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RootKey::Users: return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

// Walks down one part at a time and returns null at the first that is missing, creating no keys on
// the way. The caller must hold mutex_ and may use the pointer only while it does, since restore
// and from_json replace the whole tree.
MemoryRegistry::Key* MemoryRegistry::find(RootKey root, std::string_view path) {
    Key* key = &roots_[root];
    for (auto part : split_registry_path(path)) {
        auto it = key->children.find(fold_registry_name(part));
        if (it == key->children.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// Like find, but adds the missing keys along the way; the caller must hold mutex_.
MemoryRegistry::Key* MemoryRegistry::find_or_create(RootKey root, std::string_view path) {
    const auto parts = split_registry_path(path);
    // Checked before the first key is made, so a refused path leaves no partial chain behind. The
    // limit also bounds the recursion of write_key, key_to_json and clone, and it matches the one
    // key_from_json applies on loading.
    if (parts.size() > kMaxKeyDepth) return nullptr;
    Key* key = &roots_[root];
    for (auto part : parts) {
        auto& child = key->children[fold_registry_name(part)];
        // An existing key keeps the spelling it was created with: after "Software", a path with
        // "SOFTWARE" reaches the same key and does not rename it.
        if (!child) {
            child = std::make_unique<Key>();
            child->name = decode_utf8_lossy(part);
        }
        key = child.get();
    }
    return key;
}

RegStatus MemoryRegistry::open_key(RootKey root, std::string_view path) {
    std::lock_guard lock(mutex_);
    return find(root, path) ? RegStatus::Ok : RegStatus::NotFound;
}

// Succeeds for a key that exists already; the error stands for a path that is too deep.
RegStatus MemoryRegistry::create_key(RootKey root, std::string_view path) {
    std::lock_guard lock(mutex_);
    return find_or_create(root, path) ? RegStatus::Ok : RegStatus::Error;
}

RegQuery MemoryRegistry::query_value(RootKey root, std::string_view path, std::string_view name) {
    std::lock_guard lock(mutex_);
    const Key* key = find(root, path);
    if (!key) return not_found("key not found");
    auto it = key->values.find(fold_registry_name(name));
    if (it == key->values.end()) return not_found("value not found");
    return it->second.data;
}

// Creates the missing keys of the path as well. The data is checked before the lock is taken and
// before the tree is touched, so a number that does not fit leaves neither a value nor an empty
// key.
RegError MemoryRegistry::set_value(RootKey root, std::string_view path, std::string_view name,
                                   const RegData& data) {
    RegData stored;
    std::string reason;
    if (!normalize_registry_data(data, stored, &reason)) {
        return {RegStatus::Error, 87 /* ERROR_INVALID_PARAMETER */, reason};
    }
    std::lock_guard lock(mutex_);
    Key* key = find_or_create(root, path);
    if (!key) return too_deep();
    const std::string folded = fold_registry_name(name);
    auto it = key->values.find(folded);
    if (it == key->values.end()) {
        key->values.emplace(folded, Value{decode_utf8_lossy(name), std::move(stored)});
        // value_order lists the folded name of each entry in `values` exactly once, in order of
        // first creation. The writers go through it and look names up with at(), which throws for
        // a name that is not there, so the two must change together.
        key->value_order.push_back(folded);
    } else {
        // Overwriting changes the data alone; the value keeps its first spelling and its place in
        // the order.
        it->second.data = std::move(stored);
    }
    return ok_error();
}

RegError MemoryRegistry::delete_value(RootKey root, std::string_view path, std::string_view name) {
    std::lock_guard lock(mutex_);
    Key* key = find(root, path);
    if (!key) return not_found("key not found");
    const std::string folded = fold_registry_name(name);
    if (key->values.erase(folded) == 0) return not_found("value not found");
    // Without this the writers would look up a name that is gone. A value deleted and set again
    // goes to the end of the order.
    std::erase(key->value_order, folded);
    return ok_error();
}

// Builds the members "values" and "keys", leaving out whichever is empty, so a key with neither
// becomes {}. write_key puts the same structure out as text and key_from_json reads it; a change
// to the format has to be made in all three.
nlohmann::ordered_json MemoryRegistry::key_to_json(const Key& key) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!key.values.empty()) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const auto& folded : key.value_order) {
            const Value& value = key.values.at(folded);
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            const std::string name = type_name(value.data.type);
            if (name.empty()) {
                // A type without a name is kept as its number, which key_from_json accepts in
                // place of a name.
                append_member(entry, "type", value.data.type);
            } else {
                append_member(entry, "type", name);
            }
            switch (value.data.type) {
                case kRegDword:
                case kRegQword: append_member(entry, "data", value.data.number); break;
                case kRegSz:
                case kRegExpandSz: append_member(entry, "data", value.data.text); break;
                case kRegMultiSz: append_member(entry, "data", value.data.strings); break;
                default: append_member(entry, "data", to_hex(value.data.bytes)); break;
            }
            append_member(values, value.name, std::move(entry));
        }
        append_member(out, "values", std::move(values));
    }
    if (!key.children.empty()) {
        nlohmann::ordered_json keys = nlohmann::ordered_json::object();
        for (const auto& [folded, child] : key.children) {
            append_member(keys, child->name, key_to_json(*child));
        }
        append_member(out, "keys", std::move(keys));
    }
    return out;
}

// Writes one key as an object, straight into `out`, without building a document. `indent` is the
// column of the line the object starts on: members go two further in, and the closing brace
// returns to it. The caller has already written the name and the colon.
void MemoryRegistry::write_key(std::string& out, const Key& key, std::size_t indent) {
    // An empty key still has to appear, because its existence is information: open_key finds it
    // again after loading.
    if (key.values.empty() && key.children.empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    if (!key.values.empty()) {
        pad(out, indent + 2);
        out += "\"values\": {\n";
        bool first = true;
        for (const auto& folded : key.value_order) {
            const Value& value = key.values.at(folded);
            // The comma goes before each entry but the first, so that none trails after the last
            // one, which JSON does not allow.
            if (!first) out += ",\n";
            first = false;
            pad(out, indent + 4);
            append_json_string(out, value.name);
            out += ": {\n";
            pad(out, indent + 6);
            out += "\"type\": ";
            const std::string name = type_name(value.data.type);
            if (name.empty()) {
                out += std::to_string(value.data.type);
            } else {
                append_json_string(out, name);
            }
            out += ",\n";
            pad(out, indent + 6);
            out += "\"data\": ";
            switch (value.data.type) {
                case kRegDword:
                case kRegQword: out += std::to_string(value.data.number); break;
                case kRegSz:
                case kRegExpandSz: append_json_string(out, value.data.text); break;
                case kRegMultiSz:
                    if (value.data.strings.empty()) {
                        out += "[]";
                        break;
                    }
                    out += "[\n";
                    for (std::size_t i = 0; i < value.data.strings.size(); ++i) {
                        if (i > 0) out += ",\n";
                        pad(out, indent + 8);
                        append_json_string(out, value.data.strings[i]);
                    }
                    out += "\n";
                    pad(out, indent + 6);
                    out += "]";
                    break;
                default: append_json_string(out, to_hex(value.data.bytes)); break;
            }
            out += "\n";
            pad(out, indent + 4);
            out += "}";
        }
        out += "\n";
        pad(out, indent + 2);
        out += "}";
    }
    if (!key.children.empty()) {
        // Separates the two members, and is needed only when "values" was written before.
        if (!key.values.empty()) out += ",\n";
        pad(out, indent + 2);
        out += "\"keys\": {\n";
        bool first = true;
        for (const auto& [folded, child] : key.children) {
            if (!first) out += ",\n";
            first = false;
            pad(out, indent + 4);
            append_json_string(out, child->name);
            out += ": ";
            write_key(out, *child, indent + 4);
        }
        out += "\n";
        pad(out, indent + 2);
        out += "}";
    }
    out += "\n";
    pad(out, indent);
    out += "}";
}

// The text form of to_json. Roots without content are skipped; from_json makes them again as empty
// roots, so nothing is lost.
std::string MemoryRegistry::serialize() const {
    std::lock_guard lock(mutex_);
    std::string out;
    bool first = true;
    for (RootKey root : kAllRoots) {
        const Key& key = roots_.at(root);
        if (key.values.empty() && key.children.empty()) continue;
        // The first root written opens the outer object and later ones add a comma. If every root
        // was skipped, `first` is still true at the end and the whole text is just {}.
        out += first ? "{\n" : ",\n";
        first = false;
        pad(out, 2);
        append_json_string(out, root_name(root));
        out += ": ";
        write_key(out, key, 2);
    }
    out += first ? "{}" : "\n}";
    return out;
}

// The children are held by unique_ptr, so a Key cannot simply be copied; each child is cloned into
// a new object. The copy shares nothing with the original and can be used after the lock is
// released.
MemoryRegistry::Key MemoryRegistry::clone(const Key& key) {
    Key copy;
    copy.name = key.name;
    copy.values = key.values;
    copy.value_order = key.value_order;
    for (const auto& [folded, child] : key.children) {
        copy.children.emplace(folded, std::make_unique<Key>(clone(*child)));
    }
    return copy;
}

MemoryRegistry::Tree MemoryRegistry::snapshot() const {
    std::lock_guard lock(mutex_);
    Tree copy;
    for (const auto& [root, key] : roots_) copy.emplace(root, clone(key));
    return copy;
}

// Replaces everything, including changes made since the snapshot. The tree must hold an entry for
// each root, as snapshot and clear provide, because serialize and to_json use roots_.at, which
// throws for a missing one.
void MemoryRegistry::restore(Tree tree) {
    std::lock_guard lock(mutex_);
    roots_ = std::move(tree);
}

// Builds the empty tree without the lock, as it is local; restore takes the lock for the swap.
void MemoryRegistry::clear() {
    Tree empty;
    for (RootKey root : kAllRoots) empty[root].name = root_name(root);
    restore(std::move(empty));
}

// Fills `key`, whose name the caller has set because the messages quote it. A failure can leave it
// partly filled, so callers pass a key that is not yet in the live tree. `depth` is 0 for a hive
// and grows by one per level of subkeys.
bool MemoryRegistry::key_from_json(const nlohmann::ordered_json& doc, Key& key, std::size_t depth,
                                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (depth > kMaxKeyDepth) {
        return fail("keys are nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
    }
    if (!doc.is_object()) return fail("key \"" + key.name + "\" is not an object");
    if (auto it = doc.find("values"); it != doc.end()) {
        if (!it->is_object()) return fail("values of \"" + key.name + "\" are not an object");
        for (const auto& [name, entry] : it->items()) {
            if (!entry.is_object() || !entry.contains("type") || !entry.contains("data")) {
                return fail("value \"" + name + "\" lacks a type or data");
            }
            RegData data;
            const auto& type = entry["type"];
            // A name or a number, matching what the writers produce; a negative or fractional
            // number is refused.
            if (type.is_string()) {
                if (!type_from_name(type.get<std::string>(), data.type)) {
                    return fail("value \"" + name + "\" has an unknown type");
                }
            } else if (type.is_number_unsigned()) {
                data.type = type.get<std::uint32_t>();
            } else {
                return fail("value \"" + name + "\" has an unknown type");
            }
            const auto& d = entry["data"];
            switch (data.type) {
                case kRegDword:
                case kRegQword:
                    // Accepts whole numbers from 0 up; a negative number, a fraction or a number
                    // in quotes fails here.
                    if (!d.is_number_unsigned())
                        return fail("value \"" + name + "\" is not a number");
                    data.number = d.get<std::uint64_t>();
                    // Loaded values do not pass through normalize_registry_data, so the range has
                    // to be checked here too.
                    if (data.type == kRegDword &&
                        data.number > std::numeric_limits<std::uint32_t>::max()) {
                        return fail("value \"" + name + "\" does not fit in REG_DWORD");
                    }
                    break;
                case kRegSz:
                case kRegExpandSz:
                    if (!d.is_string()) return fail("value \"" + name + "\" is not text");
                    data.text = d.get<std::string>();
                    break;
                case kRegMultiSz:
                    if (!d.is_array()) return fail("value \"" + name + "\" is not a list");
                    for (const auto& s : d) {
                        if (!s.is_string())
                            return fail("value \"" + name + "\" is not a list of text");
                        data.strings.push_back(s.get<std::string>());
                    }
                    break;
                default:
                    if (!d.is_string() || !from_hex(d.get<std::string>(), data.bytes)) {
                        return fail("value \"" + name + "\" is not hexadecimal bytes");
                    }
                    break;
            }
            const std::string folded = fold_registry_name(name);
            // Two names that differ only in case are one value: the first sets the place in the
            // order, the later one supplies spelling and data. Adding the name to value_order
            // twice would write the value twice.
            if (!key.values.count(folded)) key.value_order.push_back(folded);
            key.values[folded] = Value{name, std::move(data)};
        }
    }
    if (auto it = doc.find("keys"); it != doc.end()) {
        if (!it->is_object()) return fail("subkeys of \"" + key.name + "\" are not an object");
        for (const auto& [name, child_doc] : it->items()) {
            auto child = std::make_unique<Key>();
            child->name = name;
            if (!key_from_json(child_doc, *child, depth + 1, error)) return false;
            // Attached only after the child was read completely. Of two subkeys whose names differ
            // only in case, the later replaces the earlier with everything below it; they are not
            // merged.
            key.children[fold_registry_name(name)] = std::move(child);
        }
    }
    return true;
}

nlohmann::ordered_json MemoryRegistry::to_json() const {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (RootKey root : kAllRoots) {
        const Key& key = roots_.at(root);
        if (key.values.empty() && key.children.empty()) continue;
        append_member(out, root_name(root), key_to_json(key));
    }
    return out;
}

// Replaces the whole tree with the document's content, and roots the document does not mention
// become empty. On failure the current tree stays as it was.
bool MemoryRegistry::from_json(const nlohmann::ordered_json& doc, std::string* error) {
    if (!doc.is_object()) {
        if (error) *error = "the registry file does not hold an object";
        return false;
    }
    std::map<RootKey, Key> loaded;
    for (RootKey root : kAllRoots) loaded[root].name = root_name(root);
    for (const auto& [name, hive] : doc.items()) {
        bool known = false;
        for (RootKey root : kAllRoots) {
            // Case does not matter, but the full name is needed: "hkey_users" is accepted, the
            // short "HKU" is an unknown hive.
            if (fold_registry_name(name) == fold_registry_name(root_name(root))) {
                if (!key_from_json(hive, loaded[root], 0, error)) return false;
                known = true;
            }
        }
        if (!known) {
            if (error) *error = "unknown hive \"" + name + "\"";
            return false;
        }
    }
    // The lock is needed just for the swap, since the parsing above works on `loaded` alone; other
    // callers see either the old tree or the complete new one.
    std::lock_guard lock(mutex_);
    roots_ = std::move(loaded);
    return true;
}

}  // namespace keldo::platform

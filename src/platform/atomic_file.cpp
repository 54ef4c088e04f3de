#include <chrono>
#include <mutex>
#include <random>
#include <set>

#include "platform/atomic_file.h"
#include "platform/atomic_file_names.h"

namespace keldo::platform {

namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string temporary_name(const std::string& name, unsigned long process_id) {
    static std::mutex mutex;
    static std::mt19937_64 random = [] {
        // The seed does not need to be secret, only different in every process: the random
        // device, the clock and the address space layout each differ.
        std::random_device device;
        std::seed_seq seed{
            device(), device(),
            static_cast<unsigned>(
                std::chrono::high_resolution_clock::now().time_since_epoch().count()),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&mutex))};
        return std::mt19937_64(seed);
    }();
    std::uint64_t draw = 0;
    {
        std::lock_guard lock(mutex);
        draw = random();
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (int i = 15; i >= 0; --i, draw >>= 4)
        suffix[static_cast<std::size_t>(i)] = digits[draw & 15];
    return name + ".tmp." + std::to_string(process_id) + "." + suffix;
}

bool first_write_to(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> seen;
    std::lock_guard lock(mutex);
    return seen.insert(folder.lexically_normal()).second;
}

bool is_atomic_write_leftover_name(std::string_view name) {
    // "<name>.tmp.<digits>.<hexadecimal digits>": this pattern and the one of earlier versions
    // (a counter in place of the random part).
    const std::size_t tmp = name.rfind(".tmp.");
    if (tmp == std::string_view::npos || tmp == 0) return false;
    std::string_view rest = name.substr(tmp + 5);
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
    }
    for (std::size_t i = dot + 1; i < rest.size(); ++i) {
        if (!is_hex_digit(rest[i])) return false;
    }
    return true;
}

}  // namespace keldo::platform

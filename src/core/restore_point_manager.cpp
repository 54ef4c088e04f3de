#include "core/restore_point_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "core/admin_rights.h"
#include "core/logging.h"
#include "core/text.h"
#include "platform/process_runner.h"

namespace keldo {

namespace {

// The description as a single-quoted PowerShell literal: nothing inside one is expanded or
// evaluated. PowerShell also takes the typographic single quotes (U+2018 to U+201B) as quote
// characters, so those are doubled like the ASCII one.
std::string powershell_literal(const std::string& text) {
    std::string literal = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') continue;
        if (c == '\'') {
            literal += "''";
            continue;
        }
        if (static_cast<unsigned char>(c) == 0xe2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80) {
            auto third = static_cast<unsigned char>(text[i + 2]);
            if (third >= 0x98 && third <= 0x9b) {
                literal.append(text, i, 3);
                literal.append(text, i, 3);
                i += 2;
                continue;
            }
        }
        literal.push_back(c);
    }
    return literal + "'";
}

// Windows makes at most one point per day by default and otherwise only warns, so the script
// compares the newest sequence number before and after and reports success only for a new
// point.
std::string checkpoint_script(const std::string& description) {
    return "$ErrorActionPreference = 'Stop'; "
           "try { "
           "$before = (Get-ComputerRestorePoint -ErrorAction SilentlyContinue | "
           "Measure-Object -Property SequenceNumber -Maximum).Maximum; "
           "Checkpoint-Computer -Description " +
           powershell_literal(description) +
           " -RestorePointType \"MODIFY_SETTINGS\" -ErrorAction Stop "
           "-WarningAction SilentlyContinue -WarningVariable keldoWarning; "
           "$after = (Get-ComputerRestorePoint -ErrorAction SilentlyContinue | "
           "Measure-Object -Property SequenceNumber -Maximum).Maximum; "
           "if ($null -ne $after -and ($null -eq $before -or $after -gt $before)) "
           "{ Write-Output \"SUCCESS\" } "
           "else { Write-Output (\"ERROR: Windows created no new restore point. \" + "
           "($keldoWarning -join ' ')).Trim() } "
           "} catch { Write-Output \"ERROR: $($_.Exception.Message)\" }";
}

}  // namespace

std::pair<bool, std::string> RestorePointManager::create_restore_point(
    const std::string& description) {
    auto log = get_logger("RestorePoint");
    try {
        if (!is_admin()) {
            const std::string text =
                "Administrator privileges are required to create a System Restore Point.";
            log->warn("{}", text);
            return {false, text};
        }
        std::string used = description.empty() ? std::string(DESCRIPTION) : description;
        auto result = platform::process_runner()->run(
            platform::Tool::PowerShell,
            {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", checkpoint_script(used)},
            std::chrono::seconds(45));
        if (result.timed_out) {
            log->error("Restore point creation timed out.");
            return {false, "Restore point creation timed out."};
        }
        if (!result.started) {
            log->error("Restore point creation error: {}", result.failure);
            return {false, "Error creating restore point: " + result.failure};
        }
        std::string text = trimmed(result.out) + trimmed(result.err);
        if (text.find("SUCCESS") != std::string::npos) {
            log->info("System Restore Point created: {}", used);
            return {true, "System Restore Point created successfully."};
        }
        // A PowerShell that runs but answers nothing (a stripped-down system, or Wine's) still
        // gets its failure named, in the log as on the screen.
        if (text.empty()) {
            text = "powershell ended with exit code " + std::to_string(result.exit_code) +
                   " and printed nothing";
        }
        log->warn("Restore point creation failed: {}", text);
        return {false, "Could not create restore point: " + text};
    } catch (const std::exception& e) {
        log->error("Restore point creation error: {}", e.what());
        return {false, std::string("Error creating restore point: ") + e.what()};
    }
}

}  // namespace keldo

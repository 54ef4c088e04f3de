#include "ui/style/theme_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace keldo {

// clang-format off
const std::vector<ThemePalette> THEMES = {
    {QStringLiteral("dark"),
     {
      {QStringLiteral("name"), QStringLiteral("Dark")},
      {QStringLiteral("bg_primary"), QStringLiteral("#0A0A0A")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#111111")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#1A1A1A")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(22, 22, 22, 0.95)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(32, 32, 32, 0.98)")},
      {QStringLiteral("text_primary"), QStringLiteral("#F5F5F5")},
      {QStringLiteral("text_secondary"), QStringLiteral("#A3A3A3")},
      {QStringLiteral("text_muted"), QStringLiteral("#737373")},
      {QStringLiteral("border"), QStringLiteral("rgba(255, 255, 255, 0.08)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(255, 255, 255, 0.14)")},
      {QStringLiteral("success"), QStringLiteral("#22C55E")},
      {QStringLiteral("warning"), QStringLiteral("#F59E0B")},
      {QStringLiteral("error"), QStringLiteral("#EF4444")},
      {QStringLiteral("info"), QStringLiteral("#E5E5E5")},
      {QStringLiteral("gradient_start"), QStringLiteral("#0A0A0A")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#0A0A0A")},
      {QStringLiteral("gradient_end"), QStringLiteral("#0A0A0A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(255, 255, 255, 0.06)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("#0A0A0A")},
      {QStringLiteral("default_accent"), QStringLiteral("#FFFFFF")}}},
    {QStringLiteral("graphite"),
     {
      {QStringLiteral("name"), QStringLiteral("Graphite")},
      {QStringLiteral("bg_primary"), QStringLiteral("#121212")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#1C1C1C")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#262626")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(28, 28, 28, 0.95)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(38, 38, 38, 0.98)")},
      {QStringLiteral("text_primary"), QStringLiteral("#FAFAFA")},
      {QStringLiteral("text_secondary"), QStringLiteral("#A3A3A3")},
      {QStringLiteral("text_muted"), QStringLiteral("#737373")},
      {QStringLiteral("border"), QStringLiteral("rgba(255,255,255,0.08)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(255,255,255,0.14)")},
      {QStringLiteral("success"), QStringLiteral("#4ADE80")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#E5E5E5")},
      {QStringLiteral("gradient_start"), QStringLiteral("#121212")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#121212")},
      {QStringLiteral("gradient_end"), QStringLiteral("#121212")},
      {QStringLiteral("glow"), QStringLiteral("rgba(255,255,255,0.05)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("#121212")},
      {QStringLiteral("default_accent"), QStringLiteral("#E5E5E5")}}},
    {QStringLiteral("crimson"),
     {
      {QStringLiteral("name"), QStringLiteral("Crimson")},
      {QStringLiteral("bg_primary"), QStringLiteral("#1C0A0A")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#2A0F0F")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#3F1515")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(69, 10, 10, 0.65)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(127, 29, 29, 0.75)")},
      {QStringLiteral("text_primary"), QStringLiteral("#FEF2F2")},
      {QStringLiteral("text_secondary"), QStringLiteral("#FECACA")},
      {QStringLiteral("text_muted"), QStringLiteral("#F87171")},
      {QStringLiteral("border"), QStringLiteral("rgba(248, 113, 113, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(248, 113, 113, 0.4)")},
      {QStringLiteral("success"), QStringLiteral("#4ADE80")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#EF4444")},
      {QStringLiteral("info"), QStringLiteral("#F87171")},
      {QStringLiteral("gradient_start"), QStringLiteral("#1C0A0A")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#450A0A")},
      {QStringLiteral("gradient_end"), QStringLiteral("#1C0A0A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(239, 68, 68, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(28, 10, 10, 0.92)")},
      {QStringLiteral("default_accent"), QStringLiteral("#EF4444")}}},
    {QStringLiteral("emerald"),
     {
      {QStringLiteral("name"), QStringLiteral("Emerald")},
      {QStringLiteral("bg_primary"), QStringLiteral("#022C22")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#064E3B")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#065F46")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(6, 78, 59, 0.7)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(16, 185, 129, 0.25)")},
      {QStringLiteral("text_primary"), QStringLiteral("#ECFDF5")},
      {QStringLiteral("text_secondary"), QStringLiteral("#A7F3D0")},
      {QStringLiteral("text_muted"), QStringLiteral("#6EE7B7")},
      {QStringLiteral("border"), QStringLiteral("rgba(52, 211, 153, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(52, 211, 153, 0.4)")},
      {QStringLiteral("success"), QStringLiteral("#34D399")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#10B981")},
      {QStringLiteral("gradient_start"), QStringLiteral("#022C22")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#065F46")},
      {QStringLiteral("gradient_end"), QStringLiteral("#064E3B")},
      {QStringLiteral("glow"), QStringLiteral("rgba(16, 185, 129, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(2, 44, 34, 0.9)")},
      {QStringLiteral("default_accent"), QStringLiteral("#10B981")}}},
    {QStringLiteral("amber"),
     {
      {QStringLiteral("name"), QStringLiteral("Amber")},
      {QStringLiteral("bg_primary"), QStringLiteral("#120D04")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#1C1408")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#2A1D0A")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(32, 24, 10, 0.92)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(45, 34, 14, 0.96)")},
      {QStringLiteral("text_primary"), QStringLiteral("#FFFBEB")},
      {QStringLiteral("text_secondary"), QStringLiteral("#FCD34D")},
      {QStringLiteral("text_muted"), QStringLiteral("#B45309")},
      {QStringLiteral("border"), QStringLiteral("rgba(251, 191, 36, 0.15)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(251, 191, 36, 0.3)")},
      {QStringLiteral("success"), QStringLiteral("#4ADE80")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#FCD34D")},
      {QStringLiteral("gradient_start"), QStringLiteral("#120D04")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#1C1408")},
      {QStringLiteral("gradient_end"), QStringLiteral("#120D04")},
      {QStringLiteral("glow"), QStringLiteral("rgba(245, 158, 11, 0.28)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("#120D04")},
      {QStringLiteral("default_accent"), QStringLiteral("#F59E0B")}}},
    {QStringLiteral("violet"),
     {
      {QStringLiteral("name"), QStringLiteral("Violet")},
      {QStringLiteral("bg_primary"), QStringLiteral("#1E0A3C")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#2E1065")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#4C1D95")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(76, 29, 149, 0.5)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(124, 58, 237, 0.35)")},
      {QStringLiteral("text_primary"), QStringLiteral("#F5F3FF")},
      {QStringLiteral("text_secondary"), QStringLiteral("#DDD6FE")},
      {QStringLiteral("text_muted"), QStringLiteral("#A78BFA")},
      {QStringLiteral("border"), QStringLiteral("rgba(167, 139, 250, 0.25)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(167, 139, 250, 0.45)")},
      {QStringLiteral("success"), QStringLiteral("#34D399")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#A78BFA")},
      {QStringLiteral("gradient_start"), QStringLiteral("#1E0A3C")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#4C1D95")},
      {QStringLiteral("gradient_end"), QStringLiteral("#2E1065")},
      {QStringLiteral("glow"), QStringLiteral("rgba(139, 92, 246, 0.45)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(30, 10, 60, 0.92)")},
      {QStringLiteral("default_accent"), QStringLiteral("#8B5CF6")}}},
    {QStringLiteral("nord"),
     {
      {QStringLiteral("name"), QStringLiteral("Nord")},
      {QStringLiteral("bg_primary"), QStringLiteral("#2E3440")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#3B4252")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#434C5E")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(59, 66, 82, 0.92)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(67, 76, 94, 0.96)")},
      {QStringLiteral("text_primary"), QStringLiteral("#ECEFF4")},
      {QStringLiteral("text_secondary"), QStringLiteral("#D8DEE9")},
      {QStringLiteral("text_muted"), QStringLiteral("#4C566A")},
      {QStringLiteral("border"), QStringLiteral("rgba(136, 192, 208, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(136, 192, 208, 0.35)")},
      {QStringLiteral("success"), QStringLiteral("#A3BE8C")},
      {QStringLiteral("warning"), QStringLiteral("#EBCB8B")},
      {QStringLiteral("error"), QStringLiteral("#BF616A")},
      {QStringLiteral("info"), QStringLiteral("#88C0D0")},
      {QStringLiteral("gradient_start"), QStringLiteral("#2E3440")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#3B4252")},
      {QStringLiteral("gradient_end"), QStringLiteral("#2E3440")},
      {QStringLiteral("glow"), QStringLiteral("rgba(136, 192, 208, 0.25)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("#2E3440")},
      {QStringLiteral("default_accent"), QStringLiteral("#88C0D0")}}},
    {QStringLiteral("light"),
     {
      {QStringLiteral("name"), QStringLiteral("Light")},
      {QStringLiteral("bg_primary"), QStringLiteral("#F8FAFC")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#F1F5F9")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#E2E8F0")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(255, 255, 255, 0.85)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(255, 255, 255, 0.95)")},
      {QStringLiteral("text_primary"), QStringLiteral("#0F172A")},
      {QStringLiteral("text_secondary"), QStringLiteral("#475569")},
      {QStringLiteral("text_muted"), QStringLiteral("#94A3B8")},
      {QStringLiteral("border"), QStringLiteral("rgba(15, 23, 42, 0.08)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(15, 23, 42, 0.15)")},
      {QStringLiteral("success"), QStringLiteral("#16A34A")},
      {QStringLiteral("warning"), QStringLiteral("#D97706")},
      {QStringLiteral("error"), QStringLiteral("#DC2626")},
      {QStringLiteral("info"), QStringLiteral("#2563EB")},
      {QStringLiteral("gradient_start"), QStringLiteral("#F8FAFC")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#E0E7FF")},
      {QStringLiteral("gradient_end"), QStringLiteral("#F1F5F9")},
      {QStringLiteral("glow"), QStringLiteral("rgba(37, 99, 235, 0.2)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(255, 255, 255, 0.9)")},
      {QStringLiteral("default_accent"), QStringLiteral("#2563EB")}}},
    {QStringLiteral("midnight"),
     {
      {QStringLiteral("name"), QStringLiteral("Midnight")},
      {QStringLiteral("bg_primary"), QStringLiteral("#020617")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#0F172A")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#1E293B")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(15, 23, 42, 0.7)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(30, 41, 59, 0.85)")},
      {QStringLiteral("text_primary"), QStringLiteral("#F1F5F9")},
      {QStringLiteral("text_secondary"), QStringLiteral("#94A3B8")},
      {QStringLiteral("text_muted"), QStringLiteral("#64748B")},
      {QStringLiteral("border"), QStringLiteral("rgba(99, 102, 241, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(99, 102, 241, 0.4)")},
      {QStringLiteral("success"), QStringLiteral("#34D399")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#818CF8")},
      {QStringLiteral("gradient_start"), QStringLiteral("#020617")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#1E1B4B")},
      {QStringLiteral("gradient_end"), QStringLiteral("#0F172A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(129, 140, 248, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(2, 6, 23, 0.9)")},
      {QStringLiteral("default_accent"), QStringLiteral("#818CF8")}}},
    {QStringLiteral("ocean"),
     {
      {QStringLiteral("name"), QStringLiteral("Ocean")},
      {QStringLiteral("bg_primary"), QStringLiteral("#042F2E")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#134E4A")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#115E59")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(19, 78, 74, 0.7)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(20, 184, 166, 0.25)")},
      {QStringLiteral("text_primary"), QStringLiteral("#F0FDFA")},
      {QStringLiteral("text_secondary"), QStringLiteral("#99F6E4")},
      {QStringLiteral("text_muted"), QStringLiteral("#5EEAD4")},
      {QStringLiteral("border"), QStringLiteral("rgba(45, 212, 191, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(45, 212, 191, 0.4)")},
      {QStringLiteral("success"), QStringLiteral("#34D399")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#2DD4BF")},
      {QStringLiteral("gradient_start"), QStringLiteral("#042F2E")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#0F766E")},
      {QStringLiteral("gradient_end"), QStringLiteral("#134E4A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(45, 212, 191, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(4, 47, 46, 0.9)")},
      {QStringLiteral("default_accent"), QStringLiteral("#14B8A6")}}},
    {QStringLiteral("slate"),
     {
      {QStringLiteral("name"), QStringLiteral("Slate")},
      {QStringLiteral("bg_primary"), QStringLiteral("#0F172A")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#1E293B")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#334155")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(30, 41, 59, 0.75)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(51, 65, 85, 0.85)")},
      {QStringLiteral("text_primary"), QStringLiteral("#F8FAFC")},
      {QStringLiteral("text_secondary"), QStringLiteral("#CBD5E1")},
      {QStringLiteral("text_muted"), QStringLiteral("#94A3B8")},
      {QStringLiteral("border"), QStringLiteral("rgba(148, 163, 184, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(148, 163, 184, 0.35)")},
      {QStringLiteral("success"), QStringLiteral("#22C55E")},
      {QStringLiteral("warning"), QStringLiteral("#F59E0B")},
      {QStringLiteral("error"), QStringLiteral("#EF4444")},
      {QStringLiteral("info"), QStringLiteral("#64748B")},
      {QStringLiteral("gradient_start"), QStringLiteral("#0F172A")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#1E293B")},
      {QStringLiteral("gradient_end"), QStringLiteral("#0F172A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(100, 116, 139, 0.35)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(15, 23, 42, 0.95)")},
      {QStringLiteral("default_accent"), QStringLiteral("#64748B")}}},
    {QStringLiteral("sunset"),
     {
      {QStringLiteral("name"), QStringLiteral("Sunset")},
      {QStringLiteral("bg_primary"), QStringLiteral("#1C1008")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#2D1A0A")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#431E0A")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(67, 30, 10, 0.7)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(234, 88, 12, 0.25)")},
      {QStringLiteral("text_primary"), QStringLiteral("#FFF7ED")},
      {QStringLiteral("text_secondary"), QStringLiteral("#FED7AA")},
      {QStringLiteral("text_muted"), QStringLiteral("#FDBA74")},
      {QStringLiteral("border"), QStringLiteral("rgba(251, 146, 60, 0.25)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(251, 146, 60, 0.45)")},
      {QStringLiteral("success"), QStringLiteral("#4ADE80")},
      {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
      {QStringLiteral("error"), QStringLiteral("#F87171")},
      {QStringLiteral("info"), QStringLiteral("#FB923C")},
      {QStringLiteral("gradient_start"), QStringLiteral("#1C1008")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#7C2D12")},
      {QStringLiteral("gradient_end"), QStringLiteral("#2D1A0A")},
      {QStringLiteral("glow"), QStringLiteral("rgba(249, 115, 22, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(28, 16, 8, 0.92)")},
      {QStringLiteral("default_accent"), QStringLiteral("#F97316")}}},
    {QStringLiteral("cyber"),
     {
      {QStringLiteral("name"), QStringLiteral("Cyber")},
      {QStringLiteral("bg_primary"), QStringLiteral("#0A0A0F")},
      {QStringLiteral("bg_secondary"), QStringLiteral("#12121A")},
      {QStringLiteral("bg_tertiary"), QStringLiteral("#1A1A2E")},
      {QStringLiteral("bg_card"), QStringLiteral("rgba(26, 26, 46, 0.75)")},
      {QStringLiteral("bg_card_hover"), QStringLiteral("rgba(0, 255, 200, 0.12)")},
      {QStringLiteral("text_primary"), QStringLiteral("#E0FFF8")},
      {QStringLiteral("text_secondary"), QStringLiteral("#7FFFD4")},
      {QStringLiteral("text_muted"), QStringLiteral("#40E0D0")},
      {QStringLiteral("border"), QStringLiteral("rgba(0, 255, 200, 0.2)")},
      {QStringLiteral("border_strong"), QStringLiteral("rgba(0, 255, 200, 0.4)")},
      {QStringLiteral("success"), QStringLiteral("#00FF9F")},
      {QStringLiteral("warning"), QStringLiteral("#FFD700")},
      {QStringLiteral("error"), QStringLiteral("#FF4466")},
      {QStringLiteral("info"), QStringLiteral("#00E5FF")},
      {QStringLiteral("gradient_start"), QStringLiteral("#0A0A0F")},
      {QStringLiteral("gradient_mid"), QStringLiteral("#0D1B2A")},
      {QStringLiteral("gradient_end"), QStringLiteral("#1A1A2E")},
      {QStringLiteral("glow"), QStringLiteral("rgba(0, 229, 255, 0.4)")},
      {QStringLiteral("sidebar_bg"), QStringLiteral("rgba(10, 10, 15, 0.95)")},
      {QStringLiteral("default_accent"), QStringLiteral("#00E5FF")}}},
};
// clang-format on

const ThemePalette* find_theme(const QString& theme_id) {
    for (const auto& palette : THEMES) {
        if (palette.id == theme_id) return &palette;
    }
    return nullptr;
}

const QStringList& palette_keys() {
    static const QStringList keys = {
        "name",           "bg_primary",   "bg_secondary",   "bg_tertiary", "bg_card",
        "bg_card_hover",  "text_primary", "text_secondary", "text_muted",  "border",
        "border_strong",  "success",      "warning",        "error",       "info",
        "gradient_start", "gradient_mid", "gradient_end",   "glow",        "sidebar_bg",
        "default_accent"};
    return keys;
}

namespace {

const QString kDefaultAccent = QStringLiteral("#3B82F6");

// Reads the first six characters after any leading '#' marks as three hexadecimal pairs.
bool parse_rgb(const QString& hex_color, int rgb[3]) {
    qsizetype start = 0;
    while (start < hex_color.size() && hex_color[start] == QLatin1Char('#')) ++start;
    const QString digits = hex_color.mid(start);
    if (digits.size() < 6) return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString pair = digits.mid(i * 2, 2);
        // toInt would also accept a sign or spaces; a colour pair must be two hex digits.
        for (QChar c : pair) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return false;
        }
        rgb[i] = pair.toInt(&ok, 16);
        if (!ok) return false;
    }
    return true;
}

QString format_rgb(const int rgb[3]) {
    QString out = QStringLiteral("#");
    for (int i = 0; i < 3; ++i) out += QStringLiteral("%1").arg(rgb[i], 2, 16, QLatin1Char('0'));
    return out.toUpper();
}

QString scale_color(const QString& hex_color, double factor, bool clamp) {
    int rgb[3];
    if (!parse_rgb(hex_color, rgb)) return hex_color;
    for (int& c : rgb) {
        double scaled = std::trunc(static_cast<double>(c) * factor);
        if (clamp) scaled = std::min(255.0, scaled);
        // Channels stay within two hex digits even for a factor no caller uses.
        c = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    }
    return format_rgb(rgb);
}

// One rule of the sheet: the selector and its declarations in order.
void add_rule(QString& sheet, const QString& selector, std::initializer_list<QString> decls) {
    sheet += selector;
    sheet += QStringLiteral(" {\n");
    for (const QString& d : decls) {
        sheet += QStringLiteral("    ");
        sheet += d;
        sheet += QStringLiteral(";\n");
    }
    sheet += QStringLiteral("}\n");
}

}  // namespace

ThemeManager::ThemeManager(const QString& theme_id, const QString& accent, const QString& ui_font)
    : theme_id_(find_theme(theme_id) ? theme_id : QStringLiteral("dark")), accent_(accent) {
    set_ui_font(ui_font);
    _apply_colors();
}

void ThemeManager::set_theme(const QString& theme_id) {
    if (!find_theme(theme_id)) return;
    theme_id_ = theme_id;
    _apply_colors();
}

void ThemeManager::set_accent(const QString& hex_color) {
    accent_ = hex_color;
    colors_.insert(QStringLiteral("accent"), accent_);
    colors_.insert(QStringLiteral("accent_hover"), _lighten(accent_, 1.15));
    colors_.insert(QStringLiteral("accent_pressed"), _darken(accent_, 0.85));
}

void ThemeManager::apply_theme_defaults(const QString& theme_id) {
    const ThemePalette* palette = find_theme(theme_id);
    if (!palette) return;
    theme_id_ = theme_id;
    accent_ = palette->colors.value(QStringLiteral("default_accent"), kDefaultAccent);
    _apply_colors();
}

void ThemeManager::set_ui_font(const QString& family) {
    if (family.isEmpty()) {
        font_family_ = QStringLiteral(R"("Inter", "Segoe UI", "SF Pro Display", sans-serif)");
    } else {
        font_family_ = QStringLiteral(R"("%1", "Inter", "Segoe UI", sans-serif)").arg(family);
    }
}

QString ThemeManager::get(const QString& key, const QString& def) const {
    return colors_.value(key, def);
}

QString ThemeManager::_lighten(const QString& hex_color, double factor) {
    return scale_color(hex_color, factor, true);
}

QString ThemeManager::_darken(const QString& hex_color, double factor) {
    return scale_color(hex_color, factor, false);
}

void ThemeManager::_apply_colors() {
    const ThemePalette* palette = find_theme(theme_id_);
    colors_ = palette ? palette->colors : THEMES.front().colors;
    set_accent(accent_);
}

QString ThemeManager::build_stylesheet() const {
    auto c = [this](const char* key) { return colors_.value(QLatin1String(key)); };
    const QString gradient =
        QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
            .arg(c("accent"), c("accent_hover"));

    QString s;
    s.reserve(8192);
    add_rule(s, "QWidget",
             {"font-family: " + font_family_, "font-size: 13px", "color: " + c("text_primary"),
              "background: transparent"});
    add_rule(s, "QMainWindow, #MainWindow, #LoginWindow, #WelcomeWindow",
             {"background: " + c("bg_primary")});
    add_rule(s, "#Sidebar",
             {"background: " + c("sidebar_bg"), "border-right: 1px solid " + c("border")});
    add_rule(s, "#SidebarButton",
             {"background: transparent", "border: none", "border-radius: 12px",
              "color: " + c("text_secondary"), "text-align: left", "padding: 12px 16px",
              "font-size: 14px", "font-weight: 500"});
    add_rule(s, "#SidebarButton:hover",
             {"background: rgba(255,255,255,0.06)", "color: " + c("text_primary")});
    add_rule(s, "#SidebarButton[active=\"true\"]",
             {"background: " + c("accent"), "color: white", "font-weight: 600"});
    add_rule(s, "#AppTitle",
             {"font-size: 18px", "font-weight: 700", "color: " + c("text_primary"),
              "letter-spacing: 0.5px"});
    add_rule(s, "#AppSubtitle",
             {"font-size: 11px", "color: " + c("text_muted"), "letter-spacing: 1px"});
    add_rule(
        s, "#GlassCard",
        {"background: " + c("bg_card"), "border: 1px solid " + c("border"), "border-radius: 16px"});
    add_rule(s, "#GlassCard:hover",
             {"background: " + c("bg_card_hover"), "border: 1px solid " + c("border_strong")});
    add_rule(s, "#PrimaryButton",
             {"background: " + gradient, "color: white", "border: none", "border-radius: 10px",
              "padding: 10px 20px", "font-weight: 600", "font-size: 13px"});
    add_rule(s, "#PrimaryButton:hover", {"background: " + c("accent_hover")});
    add_rule(s, "#PrimaryButton:pressed", {"background: " + c("accent_pressed")});
    add_rule(s, "#PrimaryButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted")});
    add_rule(s, "#SecondaryButton",
             {"background: transparent", "color: " + c("text_primary"),
              "border: 1px solid " + c("border_strong"), "border-radius: 10px",
              "padding: 10px 18px", "font-weight: 500"});
    add_rule(s, "#SecondaryButton:hover",
             {"background: rgba(255,255,255,0.05)", "border-color: " + c("accent"),
              "color: " + c("accent")});
    add_rule(s, "#DangerButton",
             {"background: " + c("error"), "color: white", "border: none", "border-radius: 10px",
              "padding: 10px 18px", "font-weight: 600"});
    add_rule(s, "#DiscordButton",
             {"background: #5865F2", "color: white", "border: none", "border-radius: 12px",
              "padding: 14px 28px", "font-weight: 700", "font-size: 15px"});
    add_rule(s, "#DiscordButton:hover", {"background: #4752C4"});
    add_rule(s, "QScrollBar:vertical", {"background: transparent", "width: 8px", "margin: 0"});
    add_rule(s, "QScrollBar::handle:vertical",
             {"background: " + c("border_strong"), "border-radius: 4px", "min-height: 30px"});
    add_rule(s, "QScrollBar::handle:vertical:hover", {"background: " + c("text_muted")});
    add_rule(s, "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0"});
    add_rule(s, "QScrollBar:horizontal", {"height: 0"});
    add_rule(s, "#SectionTitle",
             {"font-size: 22px", "font-weight: 700", "color: " + c("text_primary")});
    add_rule(s, "#SectionSubtitle", {"font-size: 13px", "color: " + c("text_secondary")});
    add_rule(s, "#CardTitle",
             {"font-size: 15px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(s, "#CardValue", {"font-size: 20px", "font-weight: 700", "color: " + c("accent")});
    add_rule(s, "#MutedLabel", {"color: " + c("text_muted"), "font-size: 12px"});
    add_rule(s, "#TypewriterLabel",
             {"color: " + c("text_primary"), "font-size: 18px", "font-weight: 500"});
    add_rule(s, "#ProfileName",
             {"font-size: 13px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(s, "QLineEdit, QComboBox, QSpinBox",
             {"background: " + c("bg_tertiary"), "border: 1px solid " + c("border"),
              "border-radius: 8px", "padding: 8px 12px", "color: " + c("text_primary"),
              "selection-background-color: " + c("accent")});
    add_rule(s, "QLineEdit:focus, QComboBox:focus", {"border: 1px solid " + c("accent")});
    add_rule(s, "QComboBox::drop-down", {"border: none", "width: 28px"});
    add_rule(s, "QComboBox QAbstractItemView",
             {"background: " + c("bg_secondary"), "border: 1px solid " + c("border"),
              "selection-background-color: " + c("accent"), "color: " + c("text_primary")});
    add_rule(s, "QCheckBox", {"spacing: 8px", "color: " + c("text_primary")});
    add_rule(s, "QCheckBox::indicator",
             {"width: 18px", "height: 18px", "border-radius: 5px",
              "border: 1px solid " + c("border_strong"), "background: " + c("bg_tertiary")});
    add_rule(s, "QCheckBox::indicator:checked",
             {"background: " + c("accent"), "border-color: " + c("accent")});
    add_rule(s, "QSlider::groove:horizontal",
             {"height: 6px", "background: " + c("bg_tertiary"), "border-radius: 3px"});
    add_rule(s, "QSlider::handle:horizontal",
             {"width: 16px", "height: 16px", "margin: -5px 0", "background: " + c("accent"),
              "border-radius: 8px"});
    add_rule(s, "QProgressBar",
             {"background: " + c("bg_tertiary"), "border: none", "border-radius: 6px",
              "text-align: center", "color: " + c("text_primary"), "height: 12px"});
    add_rule(s, "QProgressBar::chunk", {"background: " + gradient, "border-radius: 6px"});
    add_rule(s, "QStackedWidget", {"background: transparent"});
    add_rule(s, "QToolTip",
             {"background: " + c("bg_secondary"), "color: " + c("text_primary"),
              "border: 1px solid " + c("border"), "border-radius: 6px", "padding: 6px 10px"});
    return s;
}

}  // namespace keldo

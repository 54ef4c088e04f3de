// The "Input" list of the core catalog. Mouse, keyboard and menu timing. Windows keeps all of these
// as strings.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Also the category of any entry added here later; it is separate from the ids, which carry their
// own "input_" prefix.
constexpr const char kCategory[] = "Input";

// All four paths are used under HKCU, so the settings belong to the current user and no entry in
// this list asks for administrator rights.
constexpr const char kMouseKey[] = R"(Control Panel\Mouse)";
constexpr const char kDesktopKey[] = R"(Control Panel\Desktop)";
constexpr const char kKeyboardKey[] = R"(Control Panel\Keyboard)";
constexpr const char kStickyKeysKey[] = R"(Control Panel\Accessibility\StickyKeys)";

}  // namespace

// The numbers below are quoted on purpose. Windows stores these settings as REG_SZ, so "0" with
// kRegSz is right where 0u with kRegDword would change the type of the value.
TweakList get_input_tweaks() {
    TweakList tweaks;

    // The three values form one setting. MouseSpeed says whether faster movement is sped up
    // further, and the thresholds say from which movement on. The default state is 1 with 6 and
    // 10; the tweak sets all three to 0. Changing only one of them would leave a mixture that
    // belongs to neither state.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "input_disable_mouse_accel",
            .name = "Disable Mouse Acceleration",
            .description = "Turns off 'Enhance pointer precision' for 1:1 mouse movement.",
            .category = kCategory,
            .what_it_changes = "MouseSpeed / MouseThreshold1 / MouseThreshold2",
            .why_it_exists =
                "Acceleration makes mouse movement non-linear, which many gamers dislike.",
            .expected_benefit = "Consistent, predictable aiming.",
            .potential_downside = "Desktop cursor may feel slower at low sensitivity.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kMouseKey, "MouseSpeed", "0", kRegSz},
               {"HKCU", kMouseKey, "MouseThreshold1", "0", kRegSz},
               {"HKCU", kMouseKey, "MouseThreshold2", "0", kRegSz}},
        Values{{"HKCU", kMouseKey, "MouseSpeed", "1", kRegSz},
               {"HKCU", kMouseKey, "MouseThreshold1", "6", kRegSz},
               {"HKCU", kMouseKey, "MouseThreshold2", "10", kRegSz}}));

    // The number is in milliseconds, kept as text. Going from 400 to 50 takes 350 ms off the wait
    // and still leaves a short pause, so that submenus do not open the instant the pointer crosses
    // them.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "input_mouse_hover_time",
            .name = "Faster Menu Hover",
            .description = "Reduces the delay before menus open on hover.",
            .category = kCategory,
            .what_it_changes = "MenuShowDelay",
            .why_it_exists = "Default 400 ms delay can feel sluggish.",
            .expected_benefit = "Snappier menu and tooltip response.",
            .potential_downside = "Menus may open too quickly for some users.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kDesktopKey, "MenuShowDelay", "50", kRegSz}},
        Values{{"HKCU", kDesktopKey, "MenuShowDelay", "400", kRegSz}}));

    // KeyboardDelay runs from 0, the shortest wait, to 3. KeyboardSpeed runs from 0 to 31, the
    // fastest. Both lists hold 31 for the speed, so the two states differ in the delay alone.
    // After a return to the defaults, one of the two values differs from what was set, and the
    // drift check reports Partial, not Reverted.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "input_keyboard_repeat",
            .name = "Faster Keyboard Repeat",
            .description = "Increases keyboard repeat speed and reduces delay.",
            .category = kCategory,
            .what_it_changes = "KeyboardDelay and KeyboardSpeed",
            .why_it_exists = "Default repeat feels slow for power users.",
            .expected_benefit = "Faster character repeat when holding keys.",
            .potential_downside = "May feel too fast for some typing styles.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kKeyboardKey, "KeyboardDelay", "0", kRegSz},
               {"HKCU", kKeyboardKey, "KeyboardSpeed", "31", kRegSz}},
        Values{{"HKCU", kKeyboardKey, "KeyboardDelay", "1", kRegSz},
               {"HKCU", kKeyboardKey, "KeyboardSpeed", "31", kRegSz}}));

    // Flags is a bit field written as a decimal text. 510 and 506 differ by 4, the bit that lets
    // the five presses of Shift turn the feature on; the other bits are the same in both. The
    // lowest bit, which would mean that Sticky Keys is on, is clear in both numbers. Any new
    // number must keep the unrelated bits.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "input_disable_sticky_keys",
            .name = "Disable Sticky Keys Hotkey",
            .description = "Prevents Sticky Keys from activating when Shift is pressed 5 times.",
            .category = kCategory,
            .what_it_changes = "Flags under Accessibility StickyKeys",
            .why_it_exists = "Accidental activation during gaming is common and annoying.",
            .expected_benefit = "No more unexpected Sticky Keys dialogs.",
            .potential_downside = "Accessibility feature becomes harder to enable accidentally.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kStickyKeysKey, "Flags", "506", kRegSz}},
        Values{{"HKCU", kStickyKeysKey, "Flags", "510", kRegSz}}));

    return tweaks;
}

}  // namespace keldo

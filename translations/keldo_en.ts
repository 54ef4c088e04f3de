<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>UndoAll</name>
    <message numerus="yes">
        <source>✓  %n tweak(s) restored to how they were.</source>
        <translation>
            <numerusform>✓  %n tweak restored to how it was.</numerusform>
            <numerusform>✓  %n tweaks restored to how they were.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) go back to how they were before this program changed them, the most recently applied first. Nothing is changed until you confirm.</source>
        <translation>
            <numerusform>%n tweak goes back to how it was before this program changed it. Nothing is changed until you confirm.</numerusform>
            <numerusform>%n tweaks go back to how they were before this program changed them, the most recently applied first. Nothing is changed until you confirm.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::ApplyPreviewDialog</name>
    <message numerus="yes">
        <source>Include the %n tweak(s) already applied</source>
        <translation>
            <numerusform>Include the %n tweak already applied</numerusform>
            <numerusform>Include the %n tweaks already applied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) will be applied.</source>
        <translation>
            <numerusform>%n tweak will be applied.</numerusform>
            <numerusform>%n tweaks will be applied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left out.</source>
        <translation>
            <numerusform>%n left out.</numerusform>
            <numerusform>%n left out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::DashboardPage</name>
    <message numerus="yes">
        <source>✓  %n tweak(s) applied again.</source>
        <translation>
            <numerusform>✓  %n tweak applied again.</numerusform>
            <numerusform>✓  %n tweaks applied again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Applied %n tweak(s) again</source>
        <translation>
            <numerusform>Applied %n tweak again</numerusform>
            <numerusform>Applied %n tweaks again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) loaded</source>
        <translation>
            <numerusform>%n tweak loaded</numerusform>
            <numerusform>%n tweaks loaded</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::ProfilePage</name>
    <message numerus="yes">
        <source>%n action(s) recorded this session.</source>
        <translation>
            <numerusform>%n action recorded this session.</numerusform>
            <numerusform>%n actions recorded this session.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::SettingsPage</name>
    <message numerus="yes">
        <source>Cleared %n log file(s).</source>
        <translation>
            <numerusform>Cleared %n log file.</numerusform>
            <numerusform>Cleared %n log files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n log file(s) could not be deleted: a log in use, such as this run&apos;s own, is kept.</source>
        <translation>
            <numerusform>%n log file could not be deleted: a log in use, such as this run&apos;s own, is kept.</numerusform>
            <numerusform>%n log files could not be deleted: a log in use, such as this run&apos;s own, is kept.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::TweaksPage</name>
    <message numerus="yes">
        <source>Profile saved with %n tweak(s).</source>
        <translation>
            <numerusform>Profile saved with %n tweak.</numerusform>
            <numerusform>Profile saved with %n tweaks.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n tweak(s)</source>
        <translation>
            <numerusform>%1, %n tweak</numerusform>
            <numerusform>%1, %n tweaks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) match “%1” %2</source>
        <translation>
            <numerusform>%n tweak matches “%1” %2</numerusform>
            <numerusform>%n tweaks match “%1” %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) %1</source>
        <translation>
            <numerusform>%n tweak %1</numerusform>
            <numerusform>%n tweaks %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n currently active</source>
        <translation>
            <numerusform>, %n currently active</numerusform>
            <numerusform>, %n currently active</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n of them preferences only</source>
        <translation>
            <numerusform>, %n of them preferences only</numerusform>
            <numerusform>, %n of them preferences only</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Showing %n tweak(s)</source>
        <translation>
            <numerusform>Showing %n tweak</numerusform>
            <numerusform>Showing %n tweaks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%n of them already active)</source>
        <translation>
            <numerusform> (%n of them already active)</numerusform>
            <numerusform> (%n of them already active)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> — %n more now active because they share the setting</source>
        <translation>
            <numerusform> — %n more now active because it shares the setting</numerusform>
            <numerusform> — %n more now active because they share the setting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>✓  %n tweak(s) applied successfully.</source>
        <translation>
            <numerusform>✓  %n tweak applied successfully.</numerusform>
            <numerusform>✓  %n tweaks applied successfully.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>✓  %n applied%1.</source>
        <translation>
            <numerusform>✓  %n applied%1.</numerusform>
            <numerusform>✓  %n applied%1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Applied %n tweak(s)</source>
        <translation>
            <numerusform>Applied %n tweak</numerusform>
            <numerusform>Applied %n tweaks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n failed</numerusform>
            <numerusform>, %n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> and %n more</numerusform>
            <numerusform> and %n more</numerusform>
        </translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ApplyRun</name>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>the reason is unknown.</source>
        <translation>der Grund ist unbekannt.</translation>
    </message>
</context>
<context>
    <name>Background</name>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>DnsPreset</name>
    <message>
        <source>Automatic (DHCP)</source>
        <translation>Automatisch (DHCP)</translation>
    </message>
    <message>
        <source>Let your router / ISP assign DNS automatically.</source>
        <translation>Router bzw. Anbieter weisen den DNS automatisch zu.</translation>
    </message>
    <message>
        <source>Fast, privacy-focused DNS by Cloudflare.</source>
        <translation>Schneller DNS von Cloudflare mit Fokus auf Privatsphäre.</translation>
    </message>
    <message>
        <source>Reliable public DNS by Google.</source>
        <translation>Zuverlässiger öffentlicher DNS von Google.</translation>
    </message>
    <message>
        <source>Security-focused DNS with malware blocking.</source>
        <translation>Sicherheitsorientierter DNS, der Schadsoftware blockiert.</translation>
    </message>
    <message>
        <source>DNS with ad &amp; tracker filtering.</source>
        <translation>DNS, der Werbung und Tracker filtert.</translation>
    </message>
    <message>
        <source>Cisco OpenDNS public resolvers.</source>
        <translation>Öffentliche Resolver von Cisco OpenDNS.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>KELDO&apos;S OPTIMIZER — Error</source>
        <translation>KELDO&apos;S OPTIMIZER – Fehler</translation>
    </message>
</context>
<context>
    <name>PageTable</name>
    <message>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <source>Tweaks</source>
        <translation>Tweaks</translation>
    </message>
    <message>
        <source>Apply Tweaks</source>
        <translation>Tweaks anwenden</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Credits</translation>
    </message>
    <message>
        <source>Network / DNS</source>
        <translation>Netzwerk / DNS</translation>
    </message>
</context>
<context>
    <name>ProfileFiles</name>
    <message>
        <source>Profiles (*.json);;All files (*)</source>
        <translation>Profile (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>Profil exportieren</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>Profil importieren</translation>
    </message>
</context>
<context>
    <name>RestorePoint</name>
    <message>
        <source>Error creating restore point: %1</source>
        <translation>Fehler beim Erstellen des Wiederherstellungspunkts: %1</translation>
    </message>
</context>
<context>
    <name>RunningWork</name>
    <message>
        <source>Tweaks are being applied</source>
        <translation>Tweaks werden angewendet</translation>
    </message>
    <message>
        <source>the run</source>
        <translation>der Lauf</translation>
    </message>
    <message>
        <source>A tweak is being restored</source>
        <translation>Ein Tweak wird wiederhergestellt</translation>
    </message>
    <message>
        <source>it</source>
        <translation>der Vorgang</translation>
    </message>
    <message>
        <source>The DNS servers are being changed</source>
        <translation>Die DNS-Server werden geändert</translation>
    </message>
    <message>
        <source>the change</source>
        <translation>die Änderung</translation>
    </message>
    <message>
        <source>A restore point is being created</source>
        <translation>Ein Wiederherstellungspunkt wird erstellt</translation>
    </message>
    <message>
        <source>A sign-in is in progress</source>
        <translation>Eine Anmeldung läuft</translation>
    </message>
    <message>
        <source>Work is running</source>
        <translation>Ein Vorgang läuft</translation>
    </message>
    <message>
        <source>%1 — try again when %2 has finished.</source>
        <translation>%1 – bitte erneut versuchen, sobald %2 abgeschlossen ist.</translation>
    </message>
    <message>
        <source>%1 — restart as Administrator when %2 has finished.</source>
        <translation>%1 – als Administrator neu starten, sobald %2 abgeschlossen ist.</translation>
    </message>
    <message>
        <source>%1 — the window can be closed when %2 has finished.</source>
        <translation>%1 – das Fenster kann geschlossen werden, sobald %2 abgeschlossen ist.</translation>
    </message>
</context>
<context>
    <name>Theme</name>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation>Graphit</translation>
    </message>
    <message>
        <source>Crimson</source>
        <translation>Karmesin</translation>
    </message>
    <message>
        <source>Emerald</source>
        <translation>Smaragd</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Bernstein</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Nord</source>
        <translation>Nord</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Midnight</source>
        <translation>Mitternacht</translation>
    </message>
    <message>
        <source>Ocean</source>
        <translation>Ozean</translation>
    </message>
    <message>
        <source>Slate</source>
        <translation>Schiefer</translation>
    </message>
    <message>
        <source>Sunset</source>
        <translation>Sonnenuntergang</translation>
    </message>
    <message>
        <source>Cyber</source>
        <translation>Cyber</translation>
    </message>
</context>
<context>
    <name>UndoAll</name>
    <message>
        <source>Undo error: %1</source>
        <translation>Fehler beim Rückgängigmachen: %1</translation>
    </message>
    <message numerus="yes">
        <source>✓  %n tweak(s) restored to how they were.</source>
        <translation>
            <numerusform>✓  %n Tweak wurde wie zuvor wiederhergestellt.</numerusform>
            <numerusform>✓  %n Tweaks wurden wie zuvor wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 restored, %2 failed: %3</source>
        <translation>%1 wiederhergestellt, %2 fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>Restored with them, as they share values: %1.</source>
        <translation>Mit ihnen wiederhergestellt, da sie Werte teilen: %1.</translation>
    </message>
    <message>
        <source>Nothing to undo: no tweak applied by this program is recorded.</source>
        <translation>Nichts rückgängig zu machen: Es ist kein von diesem Programm angewendeter Tweak verzeichnet.</translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) go back to how they were before this program changed them, the most recently applied first. Nothing is changed until you confirm.</source>
        <translation>
            <numerusform>%n Tweak kehrt zu dem Zustand zurück, den er vor der Änderung durch dieses Programm hatte, der zuletzt angewendete zuerst. Nichts wird geändert, bevor Sie bestätigen.</numerusform>
            <numerusform>%n Tweaks kehren zu dem Zustand zurück, den sie vor der Änderung durch dieses Programm hatten, der zuletzt angewendete zuerst. Nichts wird geändert, bevor Sie bestätigen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Undo all changes</source>
        <translation>Alle Änderungen rückgängig machen</translation>
    </message>
    <message>
        <source>Undoing all changes</source>
        <translation>Alle Änderungen werden rückgängig gemacht</translation>
    </message>
    <message>
        <source>Undid all changes</source>
        <translation>Alle Änderungen rückgängig gemacht</translation>
    </message>
</context>
<context>
    <name>keldo::ApplyPreviewDialog</name>
    <message>
        <source>%1: %2 → deleted</source>
        <translation>%1: %2 → gelöscht</translation>
    </message>
    <message>
        <source>%1: %2 → %3 (%4)</source>
        <translation>%1: %2 → %3 (%4)</translation>
    </message>
    <message>
        <source>start type: %1 → %2</source>
        <translation>Starttyp: %1 → %2</translation>
    </message>
    <message>
        <source>runs PowerShell:</source>
        <translation>führt PowerShell aus:</translation>
    </message>
    <message>
        <source>also turns on: %1</source>
        <translation>schaltet auch ein: %1</translation>
    </message>
    <message>
        <source>also turns off: %1</source>
        <translation>schaltet auch aus: %1</translation>
    </message>
    <message>
        <source>Nothing is changed until you go on.</source>
        <translation>Nichts wird geändert, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>A backup will be created automatically.</source>
        <translation>Eine Sicherung wird automatisch angelegt.</translation>
    </message>
    <message>
        <source>Some changes may require a restart.</source>
        <translation>Manche Änderungen erfordern eventuell einen Neustart.</translation>
    </message>
    <message>
        <source>It is applied: switching it on again changes nothing.</source>
        <translation>Er ist angewendet: erneutes Einschalten ändert nichts.</translation>
    </message>
    <message>
        <source>What it will change:</source>
        <translation>Was er ändern wird:</translation>
    </message>
    <message>
        <source>Not in this program&apos;s catalog, skipped: %1</source>
        <translation>Nicht im Katalog dieses Programms, übersprungen: %1</translation>
    </message>
    <message>
        <source>Tweaks to apply</source>
        <translation>Anzuwendende Tweaks</translation>
    </message>
    <message>
        <source>Tick a tweak to apply it; expand it to see the values it changes.</source>
        <translation>Haken Sie einen Tweak an, um ihn anzuwenden; klappen Sie ihn auf, um die Werte zu sehen, die er ändert.</translation>
    </message>
    <message>
        <source> — already applied</source>
        <translation> – bereits angewendet</translation>
    </message>
    <message numerus="yes">
        <source>Include the %n tweak(s) already applied</source>
        <translation>
            <numerusform>Den %n bereits angewendeten Tweak einbeziehen</numerusform>
            <numerusform>Die %n bereits angewendeten Tweaks einbeziehen</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy as text</source>
        <translation>Als Text kopieren</translation>
    </message>
    <message>
        <source>Copy the plan as text</source>
        <translation>Den Plan als Text kopieren</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) will be applied.</source>
        <translation>
            <numerusform>%n Tweak wird angewendet.</numerusform>
            <numerusform>%n Tweaks werden angewendet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left out.</source>
        <translation>
            <numerusform>%n ausgelassen.</numerusform>
            <numerusform>%n ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>A System Restore point is created first.</source>
        <translation>Zuerst wird ein Systemwiederherstellungspunkt erstellt.</translation>
    </message>
    <message>
        <source>absent</source>
        <translation>nicht vorhanden</translation>
    </message>
</context>
<context>
    <name>keldo::ChangePlanDialog</name>
    <message>
        <source>A System Restore point is created first.</source>
        <translation>Zuerst wird ein Systemwiederherstellungspunkt erstellt.</translation>
    </message>
    <message>
        <source>already applied: applying it again changes nothing</source>
        <translation>bereits angewendet: erneutes Anwenden ändert nichts</translation>
    </message>
    <message>
        <source>What will change</source>
        <translation>Was sich ändern wird</translation>
    </message>
</context>
<context>
    <name>keldo::CreditsPage</name>
    <message>
        <source>Credits</source>
        <translation>Credits</translation>
    </message>
    <message>
        <source>Owner / Creator</source>
        <translation>Inhaber / Entwickler</translation>
    </message>
    <message>
        <source>Created and maintained by Keldo.</source>
        <translation>Entwickelt und gepflegt von Keldo.</translation>
    </message>
    <message>
        <source>Special thanks to everyone who tested, provided feedback, and helped improve the project.</source>
        <translation>Besonderer Dank an alle, die getestet, Rückmeldungen gegeben und das Projekt verbessert haben.</translation>
    </message>
    <message>
        <source>Built with C++20, the Qt 6 Widgets toolkit, and modern Windows technologies.</source>
        <translation>Gebaut mit C++20, dem Qt-6-Widgets-Toolkit und modernen Windows-Technologien.</translation>
    </message>
    <message>
        <source>Designed for safety, transparency, and reversibility.</source>
        <translation>Ausgelegt auf Sicherheit, Transparenz und Umkehrbarkeit.</translation>
    </message>
    <message>
        <source>Technology</source>
        <translation>Technik</translation>
    </message>
    <message>
        <source>• C++20 or later</source>
        <translation>• C++20 oder neuer</translation>
    </message>
    <message>
        <source>• Qt 6 Widgets (6.2 or later) — user interface</source>
        <translation>• Qt 6 Widgets (6.2 oder neuer) – Benutzeroberfläche</translation>
    </message>
    <message>
        <source>• Win32 API, IP Helper &amp; WMI — system information</source>
        <translation>• Win32-API, IP Helper und WMI – Systeminformationen</translation>
    </message>
    <message>
        <source>• Windows Registry &amp; PowerShell — safe system tweaks</source>
        <translation>• Windows-Registrierung und PowerShell – sichere System-Tweaks</translation>
    </message>
    <message>
        <source>• Discord OAuth2 + PKCE — optional sign-in</source>
        <translation>• Discord OAuth2 + PKCE – optionale Anmeldung</translation>
    </message>
    <message>
        <source>Safety philosophy</source>
        <translation>Sicherheitsprinzipien</translation>
    </message>
    <message>
        <source>Every optimization is designed to be non-destructive.</source>
        <translation>Jede Optimierung ist so ausgelegt, dass sie nichts zerstört.</translation>
    </message>
    <message>
        <source>Value backups are created before changes.</source>
        <translation>Vor Änderungen werden Sicherungen der Werte angelegt.</translation>
    </message>
    <message>
        <source>System Restore Points can be created when running as Administrator.</source>
        <translation>Als Administrator können Systemwiederherstellungspunkte erstellt werden.</translation>
    </message>
    <message>
        <source>Review the Information page before applying any tweak.</source>
        <translation>Lesen Sie die Seite „Information“, bevor Sie einen Tweak anwenden.</translation>
    </message>
    <message>
        <source>Thanks</source>
        <translation>Danke</translation>
    </message>
    <message>
        <source>Thank you to early testers and the community for feedback.</source>
        <translation>Danke an die frühen Tester und die Community für ihre Rückmeldungen.</translation>
    </message>
    <message>
        <source>Fonts: Inter (optional) / Segoe UI.</source>
        <translation>Schriften: Inter (optional) / Segoe UI.</translation>
    </message>
    <message>
        <source>Icons and UI patterns inspired by modern SaaS dashboards.</source>
        <translation>Symbole und Bedienmuster nach dem Vorbild moderner SaaS-Dashboards.</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>keldo::DashboardPage</name>
    <message>
        <source>  ·  Build %1</source>
        <translation>  ·  Build %1</translation>
    </message>
    <message>
        <source>Gathers the system information again</source>
        <translation>Liest die Systeminformationen erneut ein</translation>
    </message>
    <message>
        <source>Shows the tweaks page</source>
        <translation>Zeigt die Seite der Tweaks</translation>
    </message>
    <message>
        <source>Creates a Windows System Restore point (needs administrator rights)</source>
        <translation>Erstellt einen Windows-Systemwiederherstellungspunkt (erfordert Administratorrechte)</translation>
    </message>
    <message>
        <source>Optimization status</source>
        <translation>Optimierungsstatus</translation>
    </message>
    <message>
        <source>Apply again</source>
        <translation>Erneut anwenden</translation>
    </message>
    <message>
        <source>Applies the tweaks that were changed back again</source>
        <translation>Wendet die zurückgesetzten Tweaks erneut an</translation>
    </message>
    <message>
        <source>Show which</source>
        <translation>Welche?</translation>
    </message>
    <message>
        <source>Lists the tweaks that were changed back</source>
        <translation>Listet die zurückgesetzten Tweaks auf</translation>
    </message>
    <message>
        <source>Undo all changes…</source>
        <translation>Alle Änderungen rückgängig machen…</translation>
    </message>
    <message>
        <source>Restores every tweak this program applied to how it was before, after a preview</source>
        <translation>Stellt nach einer Vorschau jeden von diesem Programm angewendeten Tweak wieder her, wie er vorher war</translation>
    </message>
    <message>
        <source>%1 applied by this program</source>
        <translation>%1 von diesem Programm angewendet</translation>
    </message>
    <message>
        <source>%1 changed back since</source>
        <translation>%1 seitdem zurückgesetzt</translation>
    </message>
    <message>
        <source>Partly changed back</source>
        <translation>Teilweise zurückgesetzt</translation>
    </message>
    <message>
        <source>Changed back since you applied it</source>
        <translation>Seit dem Anwenden zurückgesetzt</translation>
    </message>
    <message>
        <source>Changed back since</source>
        <translation>Seitdem zurückgesetzt</translation>
    </message>
    <message>
        <source>Apply error: %1</source>
        <translation>Fehler beim Anwenden: %1</translation>
    </message>
    <message numerus="yes">
        <source>✓  %n tweak(s) applied again.</source>
        <translation>
            <numerusform>✓  %n Tweak erneut angewendet.</numerusform>
            <numerusform>✓  %n Tweaks erneut angewendet.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 applied again, %2 failed: %3</source>
        <translation>%1 erneut angewendet, %2 fehlgeschlagen: %3</translation>
    </message>
    <message numerus="yes">
        <source>Applied %n tweak(s) again</source>
        <translation>
            <numerusform>%n Tweak erneut angewendet</numerusform>
            <numerusform>%n Tweaks erneut angewendet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) loaded</source>
        <translation>
            <numerusform>%n Tweak geladen</numerusform>
            <numerusform>%n Tweaks geladen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::InformationPage</name>
    <message>
        <source>What does it do?</source>
        <translation>Was bewirkt er?</translation>
    </message>
    <message>
        <source>Why use it?</source>
        <translation>Wozu dient er?</translation>
    </message>
    <message>
        <source>Expected benefit</source>
        <translation>Erwarteter Nutzen</translation>
    </message>
    <message>
        <source>Potential downside</source>
        <translation>Möglicher Nachteil</translation>
    </message>
    <message>
        <source>What does it modify?</source>
        <translation>Was ändert er?</translation>
    </message>
    <message>
        <source>Administrator required?</source>
        <translation>Administrator erforderlich?</translation>
    </message>
    <message>
        <source>Yes — This optimization requires administrator access because Windows restricts modifications to system settings, services, registry keys, or protected configuration areas.</source>
        <translation>Ja – Diese Optimierung erfordert Administratorzugriff, da Windows Änderungen an Systemeinstellungen, Diensten, Registrierungsschlüsseln oder geschützten Konfigurationsbereichen einschränkt.</translation>
    </message>
    <message>
        <source>No — this change only affects the current user and does not require elevation.</source>
        <translation>Nein – diese Änderung betrifft nur den aktuellen Benutzer und erfordert keine erhöhten Rechte.</translation>
    </message>
    <message>
        <source>Is it safe?</source>
        <translation>Ist er sicher?</translation>
    </message>
    <message>
        <source>This tweak is designed to be non-destructive. It does not delete system files or disable critical security features. Always create a restore point if you are unsure.</source>
        <translation>Dieser Tweak ist so ausgelegt, dass er nichts zerstört. Er löscht keine Systemdateien und schaltet keine wichtigen Sicherheitsfunktionen ab. Erstellen Sie im Zweifel immer einen Wiederherstellungspunkt.</translation>
    </message>
    <message>
        <source>Can it be reverted?</source>
        <translation>Lässt er sich rückgängig machen?</translation>
    </message>
    <message>
        <source>Yes — a backup of the original values is created automatically and a Restore button is available.</source>
        <translation>Ja – eine Sicherung der ursprünglichen Werte wird automatisch angelegt, und eine Schaltfläche zum Wiederherstellen steht bereit.</translation>
    </message>
    <message>
        <source>This tweak is not marked as fully reversible.</source>
        <translation>Dieser Tweak ist nicht als vollständig umkehrbar gekennzeichnet.</translation>
    </message>
    <message>
        <source>Does it require a restart?</source>
        <translation>Ist ein Neustart nötig?</translation>
    </message>
    <message>
        <source>Yes — a restart is required for the change to take full effect.</source>
        <translation>Ja – die Änderung wirkt erst nach einem Neustart vollständig.</translation>
    </message>
    <message>
        <source>No — the change takes effect without a restart (you may need to restart Explorer or the related app).</source>
        <translation>Nein – die Änderung wirkt ohne Neustart (eventuell müssen der Explorer oder die betroffene App neu gestartet werden).</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Detailed explanation of every available optimization</source>
        <translation>Ausführliche Erklärung jeder verfügbaren Optimierung</translation>
    </message>
    <message>
        <source>Tweak to explain</source>
        <translation>Zu erklärender Tweak</translation>
    </message>
    <message>
        <source>Type to find a tweak</source>
        <translation>Tippen, um einen Tweak zu finden</translation>
    </message>
</context>
<context>
    <name>keldo::LoginPage</name>
    <message>
        <source>Previously signed in as %1</source>
        <translation>Zuletzt angemeldet als %1</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>E-MAIL / NAME</source>
        <translation>E-MAIL / NAME</translation>
    </message>
    <message>
        <source>Name or e-mail address</source>
        <translation>Name oder E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Sign in  →</source>
        <translation>Anmelden  →</translation>
    </message>
    <message>
        <source>Sign in with this name</source>
        <translation>Mit diesem Namen anmelden</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>ODER</translation>
    </message>
    <message>
        <source>  Login with Discord</source>
        <translation>  Mit Discord anmelden</translation>
    </message>
    <message>
        <source>Login with Discord in the browser</source>
        <translation>Im Browser mit Discord anmelden</translation>
    </message>
    <message>
        <source>Continue without account?</source>
        <translation>Ohne Konto fortfahren?</translation>
    </message>
    <message>
        <source>Continue as guest</source>
        <translation>Als Gast fortfahren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel the Discord sign-in</source>
        <translation>Die Anmeldung mit Discord abbrechen</translation>
    </message>
    <message>
        <source>Language saved</source>
        <translation>Sprache gespeichert</translation>
    </message>
    <message>
        <source>Enter a name or email to continue.</source>
        <translation>Geben Sie einen Namen oder eine E-Mail-Adresse ein, um fortzufahren.</translation>
    </message>
    <message>
        <source>Welcome, %1</source>
        <translation>Willkommen, %1</translation>
    </message>
    <message>
        <source>Opening %1 in your browser (not Discord&apos;s own address)…</source>
        <translation>%1 wird im Browser geöffnet (nicht die Adresse von Discord selbst)…</translation>
    </message>
    <message>
        <source>Opening Discord in your browser…</source>
        <translation>Discord wird im Browser geöffnet…</translation>
    </message>
    <message>
        <source>Discord Client ID missing. Put it into discord_client_id in config/settings.json (see “Sign-in applications” in the README).</source>
        <translation>Die Discord-Client-ID fehlt. Tragen Sie sie als discord_client_id in config/settings.json ein (siehe „Sign-in applications“ in der README).</translation>
    </message>
    <message>
        <source>Discord login failed</source>
        <translation>Anmeldung mit Discord fehlgeschlagen</translation>
    </message>
    <message>
        <source>Discord login failed.</source>
        <translation>Anmeldung mit Discord fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Login error: %1</source>
        <translation>Fehler bei der Anmeldung: %1</translation>
    </message>
</context>
<context>
    <name>keldo::MainWindow</name>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Running as Administrator</source>
        <translation>Läuft als Administrator</translation>
    </message>
    <message>
        <source>Run as Administrator</source>
        <translation>Als Administrator ausführen</translation>
    </message>
    <message>
        <source>Running as standard user — some tweaks need Administrator.</source>
        <translation>Läuft als Standardbenutzer – einige Tweaks erfordern Administratorrechte.</translation>
    </message>
</context>
<context>
    <name>keldo::NetworkPage</name>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>DNS presets for lower latency and privacy. Admin required.</source>
        <translation>DNS-Presets für Latenz und Privatsphäre. Admin erforderlich.</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Wird angewendet…</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Apply %1</source>
        <translation>%1 anwenden</translation>
    </message>
    <message>
        <source>Running as Administrator.</source>
        <translation>Läuft als Administrator.</translation>
    </message>
    <message>
        <source>Running as Administrator — DNS changes can be applied.</source>
        <translation>Läuft als Administrator – DNS-Änderungen können angewendet werden.</translation>
    </message>
    <message>
        <source>Not elevated — restart as Administrator to apply DNS.</source>
        <translation>Keine erhöhten Rechte – als Administrator neu starten, um den DNS zu ändern.</translation>
    </message>
    <message>
        <source>Not elevated — start the program with administrator rights to apply DNS.</source>
        <translation>Keine erhöhten Rechte – das Programm mit Administratorrechten starten, um den DNS zu ändern.</translation>
    </message>
    <message>
        <source>Active adapters: detecting…</source>
        <translation>Aktive Adapter: werden ermittelt…</translation>
    </message>
    <message>
        <source>Active adapters: %1</source>
        <translation>Aktive Adapter: %1</translation>
    </message>
    <message>
        <source>Active adapters: unknown (%1)</source>
        <translation>Aktive Adapter: unbekannt (%1)</translation>
    </message>
    <message>
        <source>Every adapter: %1</source>
        <translation>Alle Adapter: %1</translation>
    </message>
    <message>
        <source>They could not be read: %1</source>
        <translation>Sie konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>DNS servers in use:</source>
        <translation>Verwendete DNS-Server:</translation>
    </message>
    <message>
        <source>Applying %1 to the active adapters…</source>
        <translation>%1 wird auf die aktiven Adapter angewendet…</translation>
    </message>
    <message>
        <source>DNS change failed: %1</source>
        <translation>DNS-Änderung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>DNS cannot be changed on this system: the network tools find no adapter to set.</source>
        <translation>Der DNS lässt sich auf diesem System nicht ändern: Die Netzwerkwerkzeuge finden keinen einstellbaren Adapter.</translation>
    </message>
</context>
<context>
    <name>keldo::ProfilePage</name>
    <message>
        <source>Windows (version %1)</source>
        <translation>Windows (Version %1)</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Your account and recent activity</source>
        <translation>Ihr Konto und Ihre letzten Aktivitäten</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Aktivität</translation>
    </message>
    <message>
        <source>Recent actions</source>
        <translation>Letzte Aktionen</translation>
    </message>
    <message>
        <source>Session details</source>
        <translation>Sitzungsdetails</translation>
    </message>
    <message>
        <source>Sign in from the login screen to link an account.</source>
        <translation>Melden Sie sich auf dem Anmeldebildschirm an, um ein Konto zu verknüpfen.</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Signed in with %1</source>
        <translation>Angemeldet mit %1</translation>
    </message>
    <message>
        <source>No tweaks applied this session yet.</source>
        <translation>In dieser Sitzung wurden noch keine Tweaks angewendet.</translation>
    </message>
    <message>
        <source>Signed in: %1
Privileges: %2
Platform: %3
Actions this session: %4</source>
        <translation>Angemeldet: %1
Rechte: %2
Plattform: %3
Aktionen in dieser Sitzung: %4</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No (guest)</source>
        <translation>Nein (Gast)</translation>
    </message>
    <message>
        <source>Administrator</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Standard user</source>
        <translation>Standardbenutzer</translation>
    </message>
    <message numerus="yes">
        <source>%n action(s) recorded this session.</source>
        <translation>
            <numerusform>%n Aktion in dieser Sitzung verzeichnet.</numerusform>
            <numerusform>%n Aktionen in dieser Sitzung verzeichnet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>keldo::ProgressDialog</name>
    <message>
        <source>Applying Optimizations</source>
        <translation>Optimierungen werden angewendet</translation>
    </message>
    <message>
        <source>Preparing...</source>
        <translation>Vorbereitung…</translation>
    </message>
    <message>
        <source>Please wait — do not close the app.</source>
        <translation>Bitte warten – schließen Sie die App nicht.</translation>
    </message>
    <message>
        <source>Outcome of each tweak</source>
        <translation>Ergebnis jedes Tweaks</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>In Arbeit…</translation>
    </message>
</context>
<context>
    <name>keldo::SettingsPage</name>
    <message>
        <source>Sign out Discord</source>
        <translation>Von Discord abmelden</translation>
    </message>
    <message>
        <source>Sign out Google</source>
        <translation>Von Google abmelden</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Customize appearance, motion, and behaviour</source>
        <translation>Erscheinungsbild, Bewegung und Verhalten anpassen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Labels and messages follow this language at once. The tweaks&apos; own names and descriptions are in English.</source>
        <translation>Beschriftungen und Meldungen folgen dieser Sprache sofort. Die Namen und Beschreibungen der Tweaks selbst sind englisch.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>Accent color</source>
        <translation>Akzentfarbe</translation>
    </message>
    <message>
        <source>Current accent color</source>
        <translation>Aktuelle Akzentfarbe</translation>
    </message>
    <message>
        <source>Choose color</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>Choose accent color</source>
        <translation>Akzentfarbe wählen</translation>
    </message>
    <message>
        <source>Use theme default accent when switching themes</source>
        <translation>Beim Designwechsel die Akzentfarbe des Designs verwenden</translation>
    </message>
    <message>
        <source>Enable animations</source>
        <translation>Animationen einschalten</translation>
    </message>
    <message>
        <source>Motion &amp; effects</source>
        <translation>Bewegung &amp; Effekte</translation>
    </message>
    <message>
        <source>Animation intensity</source>
        <translation>Animationsstärke</translation>
    </message>
    <message>
        <source>Page switch animations</source>
        <translation>Animationen beim Seitenwechsel</translation>
    </message>
    <message>
        <source>Hover effects on cards &amp;&amp; buttons</source>
        <translation>Hover-Effekte auf Karten &amp;&amp; Schaltflächen</translation>
    </message>
    <message>
        <source>Smooth scroll behaviour</source>
        <translation>Weiches Scrollen</translation>
    </message>
    <message>
        <source>Rounded corners</source>
        <translation>Abgerundete Ecken</translation>
    </message>
    <message>
        <source>Glow / shadow effects</source>
        <translation>Leucht- und Schatteneffekte</translation>
    </message>
    <message>
        <source>Gradient mesh background</source>
        <translation>Hintergrund mit Farbverlauf</translation>
    </message>
    <message>
        <source>Ask for confirmation before applying</source>
        <translation>Vor dem Anwenden nachfragen</translation>
    </message>
    <message>
        <source>Automatically create value backups</source>
        <translation>Sicherungen der Werte automatisch anlegen</translation>
    </message>
    <message>
        <source>Create System Restore Point before applying</source>
        <translation>Vor dem Anwenden einen Systemwiederherstellungspunkt erstellen</translation>
    </message>
    <message>
        <source>Show detailed tweak output</source>
        <translation>Ausführliche Ausgabe der Tweaks zeigen</translation>
    </message>
    <message>
        <source>Check administrator privileges on start</source>
        <translation>Beim Start Administratorrechte prüfen</translation>
    </message>
    <message>
        <source>Tweaks</source>
        <translation>Tweaks</translation>
    </message>
    <message>
        <source>Notification duration</source>
        <translation>Anzeigedauer der Meldungen</translation>
    </message>
    <message>
        <source> sec</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Notification duration in seconds</source>
        <translation>Anzeigedauer der Meldungen in Sekunden</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Minimiert starten</translation>
    </message>
    <message>
        <source>Remember window size</source>
        <translation>Fenstergröße merken</translation>
    </message>
    <message>
        <source>Show login screen on startup</source>
        <translation>Beim Start den Anmeldebildschirm zeigen</translation>
    </message>
    <message>
        <source>Show welcome / tutorial on startup</source>
        <translation>Beim Start Begrüßung / Einführung zeigen</translation>
    </message>
    <message>
        <source>Show “please wait” while main UI loads</source>
        <translation>„Bitte warten“ zeigen, während das Hauptfenster lädt</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Clear logs</source>
        <translation>Protokolle löschen</translation>
    </message>
    <message>
        <source>Reset settings</source>
        <translation>Einstellungen zurücksetzen</translation>
    </message>
    <message numerus="yes">
        <source>Cleared %n log file(s).</source>
        <translation>
            <numerusform>%n Protokolldatei gelöscht.</numerusform>
            <numerusform>%n Protokolldateien gelöscht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n log file(s) could not be deleted: a log in use, such as this run&apos;s own, is kept.</source>
        <translation>
            <numerusform>%n Protokolldatei konnte nicht gelöscht werden: Ein Protokoll in Gebrauch, etwa das dieses Laufs, bleibt erhalten.</numerusform>
            <numerusform>%n Protokolldateien konnten nicht gelöscht werden: Ein Protokoll in Gebrauch, etwa das dieses Laufs, bleibt erhalten.</numerusform>
        </translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>Einstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Reset all settings to defaults?</source>
        <translation>Alle Einstellungen auf die Standardwerte zurücksetzen?</translation>
    </message>
    <message>
        <source>Discord session cleared.</source>
        <translation>Discord-Sitzung gelöscht.</translation>
    </message>
    <message>
        <source>Google session cleared.</source>
        <translation>Google-Sitzung gelöscht.</translation>
    </message>
    <message>
        <source>You are signed out.</source>
        <translation>Sie sind abgemeldet.</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>The login screen appears at the next start.</source>
        <translation>Der Anmeldebildschirm erscheint beim nächsten Start.</translation>
    </message>
</context>
<context>
    <name>keldo::Sidebar</name>
    <message>
        <source>● Administrator</source>
        <translation>● Administrator</translation>
    </message>
    <message>
        <source>○ Standard User</source>
        <translation>○ Standardbenutzer</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
</context>
<context>
    <name>keldo::StartupShell</name>
    <message>
        <source>The interface can take a moment to appear.
Sorry for the wait — loading system info and tweaks…</source>
        <translation>Die Oberfläche kann einen Moment brauchen.
Entschuldigen Sie die Wartezeit – Systeminformationen und Tweaks werden geladen…</translation>
    </message>
    <message>
        <source>The UI can take a while to pop up.
Sorry for the wait — preparing your workspace…</source>
        <translation>Die Oberfläche kann eine Weile brauchen, bis sie erscheint.
Entschuldigen Sie die Wartezeit – Ihr Arbeitsbereich wird vorbereitet…</translation>
    </message>
    <message>
        <source>Startup Error</source>
        <translation>Fehler beim Start</translation>
    </message>
    <message>
        <source>Could not open the main window:

%1</source>
        <translation>Das Hauptfenster konnte nicht geöffnet werden:

%1</translation>
    </message>
</context>
<context>
    <name>keldo::TweakCard</name>
    <message>
        <source>Restoring…</source>
        <translation>Wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Applied</source>
        <translation>Angewendet</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Partly applied</source>
        <translation>Teilweise angewendet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Details: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Changed back since you applied it</source>
        <translation>Seit dem Anwenden zurückgeändert</translation>
    </message>
    <message>
        <source>Partly changed back</source>
        <translation>Teilweise zurückgeändert</translation>
    </message>
    <message>
        <source>Records a preference only — changes nothing in Windows</source>
        <translation>Speichert nur eine Vorgabe – ändert nichts an Windows</translation>
    </message>
    <message>
        <source>Shares its setting with: %1</source>
        <translation>Teilt seine Einstellung mit: %1</translation>
    </message>
    <message>
        <source>%1 risk · %2</source>
        <translation>Risiko %1 · %2</translation>
    </message>
    <message>
        <source>%1 (records a preference only)</source>
        <translation>%1 (speichert nur eine Vorgabe)</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>HOCH</translation>
    </message>
    <message>
        <source>ADMIN</source>
        <translation>ADMIN</translation>
    </message>
    <message>
        <source>SAFE</source>
        <translation>SICHER</translation>
    </message>
</context>
<context>
    <name>keldo::TweaksPage</name>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>Profil exportieren</translation>
    </message>
    <message>
        <source>Save the selected tweaks, or the applied ones when none is selected, as a profile</source>
        <translation>Die ausgewählten Tweaks als Profil speichern, oder die angewendeten, wenn keiner ausgewählt ist</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importieren…</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>Profil importieren</translation>
    </message>
    <message>
        <source>Apply the tweaks of a profile, after a preview</source>
        <translation>Die Tweaks eines Profils nach einer Vorschau anwenden</translation>
    </message>
    <message>
        <source>Apply selected</source>
        <translation>Auswahl anwenden</translation>
    </message>
    <message>
        <source>Quick Optimize</source>
        <translation>Schnelloptimierung</translation>
    </message>
    <message>
        <source>Nothing to export: no tweak is selected or applied.</source>
        <translation>Nichts zu exportieren: kein Tweak ist ausgewählt oder angewendet.</translation>
    </message>
    <message numerus="yes">
        <source>Profile saved with %n tweak(s).</source>
        <translation>
            <numerusform>Profil mit %n Tweak gespeichert.</numerusform>
            <numerusform>Profil mit %n Tweaks gespeichert.</numerusform>
        </translation>
    </message>
    <message>
        <source>The profile holds no tweak this program knows: nothing to apply.</source>
        <translation>Das Profil enthält keinen Tweak, den dieses Programm kennt: nichts anzuwenden.</translation>
    </message>
    <message>
        <source>Not in this program&apos;s catalog: %1</source>
        <translation>Nicht im Katalog dieses Programms: %1</translation>
    </message>
    <message>
        <source>Apply profile</source>
        <translation>Profil anwenden</translation>
    </message>
    <message>
        <source>Apply profile “%1”</source>
        <translation>Profil „%1“ anwenden</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message numerus="yes">
        <source>%1, %n tweak(s)</source>
        <translation>
            <numerusform>%1, %n Tweak</numerusform>
            <numerusform>%1, %n Tweaks</numerusform>
        </translation>
    </message>
    <message>
        <source>Optimizations</source>
        <translation>Optimierungen</translation>
    </message>
    <message>
        <source>CATEGORIES</source>
        <translation>KATEGORIEN</translation>
    </message>
    <message>
        <source>Search tweaks…</source>
        <translation>Tweaks suchen…</translation>
    </message>
    <message>
        <source>Search tweaks</source>
        <translation>Tweaks suchen</translation>
    </message>
    <message>
        <source>⚡ Quick Optimize</source>
        <translation>⚡ Schnelloptimierung</translation>
    </message>
    <message>
        <source>Apply a safe recommended set of performance &amp; gaming tweaks</source>
        <translation>Eine sichere, empfohlene Auswahl an Leistungs- und Gaming-Tweaks anwenden</translation>
    </message>
    <message>
        <source>Undo all changes…</source>
        <translation>Alle Änderungen rückgängig machen…</translation>
    </message>
    <message>
        <source>Undo all changes</source>
        <translation>Alle Änderungen rückgängig machen</translation>
    </message>
    <message>
        <source>Restore every tweak this program applied to how it was before</source>
        <translation>Jeden Tweak, den dieses Programm angewendet hat, auf den vorherigen Zustand zurücksetzen</translation>
    </message>
    <message>
        <source>Tune system</source>
        <translation>System abstimmen</translation>
    </message>
    <message>
        <source>Select a category and toggle the tweaks you want.</source>
        <translation>Wählen Sie eine Kategorie und schalten Sie die gewünschten Tweaks ein.</translation>
    </message>
    <message>
        <source>in all categories</source>
        <translation>in allen Kategorien</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message>
        <source>in this category</source>
        <translation>in dieser Kategorie</translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) match “%1” %2</source>
        <translation>
            <numerusform>%n Tweak passt zu „%1“ %2</numerusform>
            <numerusform>%n Tweaks passen zu „%1“ %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tweak(s) %1</source>
        <translation>
            <numerusform>%n Tweak %1</numerusform>
            <numerusform>%n Tweaks %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n currently active</source>
        <translation>
            <numerusform>, %n derzeit aktiv</numerusform>
            <numerusform>, %n derzeit aktiv</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n of them preferences only</source>
        <translation>
            <numerusform>, davon %n nur eine Vorgabe</numerusform>
            <numerusform>, davon %n nur Vorgaben</numerusform>
        </translation>
    </message>
    <message>
        <source>. Every change reversible from your backup history.</source>
        <translation>. Jede Änderung lässt sich über den Sicherungsverlauf umkehren.</translation>
    </message>
    <message>
        <source>No tweak matches “%1” %2.</source>
        <translation>Kein Tweak passt zu „%1“ %2.</translation>
    </message>
    <message numerus="yes">
        <source>Showing %n tweak(s)</source>
        <translation>
            <numerusform>%n Tweak angezeigt</numerusform>
            <numerusform>%n Tweaks angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>No tweaks selected.</source>
        <translation>Keine Tweaks ausgewählt.</translation>
    </message>
    <message>
        <source>The selected tweaks are already applied — nothing to apply.</source>
        <translation>Die ausgewählten Tweaks sind bereits angewendet – nichts anzuwenden.</translation>
    </message>
    <message>
        <source>No recommended tweaks found.</source>
        <translation>Keine empfohlenen Tweaks gefunden.</translation>
    </message>
    <message>
        <source>Use the Run as Administrator button at the top, then try again.</source>
        <translation>Verwenden Sie oben die Schaltfläche „Als Administrator ausführen“ und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Start the program with administrator rights, then try again.</source>
        <translation>Starten Sie das Programm mit Administratorrechten und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Administrator required</source>
        <translation>Administratorrechte erforderlich</translation>
    </message>
    <message>
        <source>Many tweaks will not apply correctly unless the application is running as Administrator.

%1

You can still continue, but registry/service changes that need elevation will fail.</source>
        <translation>Viele Tweaks werden nur korrekt angewendet, wenn das Programm als Administrator läuft.

%1

Sie können trotzdem fortfahren, aber Registrierungs- und Dienständerungen, die erhöhte Rechte brauchen, schlagen fehl.</translation>
    </message>
    <message>
        <source>Apply error: %1</source>
        <translation>Fehler beim Anwenden: %1</translation>
    </message>
    <message numerus="yes">
        <source> (%n of them already active)</source>
        <translation>
            <numerusform> (davon %n bereits aktiv)</numerusform>
            <numerusform> (davon %n bereits aktiv)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> — %n more now active because they share the setting</source>
        <translation>
            <numerusform> – %n weiterer jetzt aktiv, weil er die Einstellung teilt</numerusform>
            <numerusform> – %n weitere jetzt aktiv, weil sie die Einstellung teilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>✓  %n tweak(s) applied successfully.</source>
        <translation>
            <numerusform>✓  %n Tweak erfolgreich angewendet.</numerusform>
            <numerusform>✓  %n Tweaks erfolgreich angewendet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>✓  %n applied%1.</source>
        <translation>
            <numerusform>✓  %n angewendet%1.</numerusform>
            <numerusform>✓  %n angewendet%1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 applied, %2 failed%3.</source>
        <translation>%1 angewendet, %2 fehlgeschlagen%3.</translation>
    </message>
    <message>
        <source>Done — nothing applied.</source>
        <translation>Fertig – nichts angewendet.</translation>
    </message>
    <message>
        <source>Done — nothing applied. Try Run as Administrator.</source>
        <translation>Fertig – nichts angewendet. Versuchen Sie „Als Administrator ausführen“.</translation>
    </message>
    <message>
        <source>Done — nothing applied. Start the program with administrator rights.</source>
        <translation>Fertig – nichts angewendet. Starten Sie das Programm mit Administratorrechten.</translation>
    </message>
    <message>
        <source>No restore point was made: %1</source>
        <translation>Es wurde kein Wiederherstellungspunkt erstellt: %1</translation>
    </message>
    <message>
        <source>Restart recommended for some tweaks.</source>
        <translation>Für einige Tweaks wird ein Neustart empfohlen.</translation>
    </message>
    <message numerus="yes">
        <source>Applied %n tweak(s)</source>
        <translation>
            <numerusform>%n Tweak angewendet</numerusform>
            <numerusform>%n Tweaks angewendet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n fehlgeschlagen</numerusform>
            <numerusform>, %n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message>
        <source>Not applied: %1</source>
        <translation>Nicht angewendet: %1</translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> und %n weiterer</numerusform>
            <numerusform> und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Unknown tweak: %1</source>
        <translation>Unbekannter Tweak: %1</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>Restore error: %1</source>
        <translation>Fehler beim Wiederherstellen: %1</translation>
    </message>
    <message>
        <source>Restored: %1</source>
        <translation>Wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>Restore failed: %1</source>
        <translation>Wiederherstellen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source> (with %1, which share its values)</source>
        <translation> (mit %1, die seine Werte teilen)</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;br&gt;&lt;b&gt;What it does:&lt;/b&gt; %2&lt;br&gt;&lt;br&gt;&lt;b&gt;Why:&lt;/b&gt; %3&lt;br&gt;&lt;br&gt;&lt;b&gt;Changes:&lt;/b&gt; %4&lt;br&gt;&lt;br&gt;&lt;b&gt;Benefit:&lt;/b&gt; %5&lt;br&gt;&lt;br&gt;&lt;b&gt;Downside:&lt;/b&gt; %6&lt;br&gt;&lt;br&gt;&lt;b&gt;Admin required:&lt;/b&gt; %7&lt;br&gt;&lt;b&gt;Restart required:&lt;/b&gt; %8&lt;br&gt;&lt;b&gt;Reversible:&lt;/b&gt; %9</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;br&gt;&lt;b&gt;Was er tut:&lt;/b&gt; %2&lt;br&gt;&lt;br&gt;&lt;b&gt;Warum:&lt;/b&gt; %3&lt;br&gt;&lt;br&gt;&lt;b&gt;Änderungen:&lt;/b&gt; %4&lt;br&gt;&lt;br&gt;&lt;b&gt;Nutzen:&lt;/b&gt; %5&lt;br&gt;&lt;br&gt;&lt;b&gt;Nachteil:&lt;/b&gt; %6&lt;br&gt;&lt;br&gt;&lt;b&gt;Administratorrechte nötig:&lt;/b&gt; %7&lt;br&gt;&lt;b&gt;Neustart nötig:&lt;/b&gt; %8&lt;br&gt;&lt;b&gt;Umkehrbar:&lt;/b&gt; %9</translation>
    </message>
    <message>
        <source>Tweak Information</source>
        <translation>Tweak-Informationen</translation>
    </message>
</context>
</TS>

#!/usr/bin/env bash
# One apply/restore round of the Windows build of keldos-optimizer-cli under Wine, checked
# independently with Wine's own `reg query`.
#
#   scripts/cli-wine-roundtrip.sh PATH/TO/keldos-optimizer-cli.exe
#
# Two HKCU tweaks are applied in one run: input_disable_mouse_accel (values that usually exist
# already, so restoring must bring back the old data) and inp_raw_input_pref (a marker that does
# not exist before, so restoring must remove it again). Then `info` shows the machine's facts
# as Wine reports them, checked for plausibility. The tool is copied to a temporary
# folder first, because its backups and logs go beside the executable. Without WINEPREFIX a
# fresh temporary prefix is used and removed afterwards; exit status 0 means every check held.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 PATH/TO/keldos-optimizer-cli.exe" >&2
    exit 2
fi

work=$(mktemp -d)
own_prefix=0
cleanup() {
    if [ "$own_prefix" = 1 ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cp "$1" "$work/keldos-optimizer-cli.exe"
export WINEDEBUG=-all
# No Mono or Gecko installer prompt when a prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$work/prefix"
    export WINEARCH=win64
    own_prefix=1
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cli() {
    wine "$work/keldos-optimizer-cli.exe" "$@"
}

# "TYPE DATA" of one value as Wine's reg.exe reports it, or nothing when the value is absent.
query() {
    { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; sub(/^ +/, ""); print; exit }'
}

mouse='HKCU\Control Panel\Mouse'
marker='HKCU\Software\VudavoReravuzid\Input'
tweaks=(input_disable_mouse_accel inp_raw_input_pref)

if [ "$own_prefix" = 1 ]; then
    # Create the prefix and wait until its registry is written.
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
fi

before_speed=$(query "$mouse" MouseSpeed)
before_threshold=$(query "$mouse" MouseThreshold1)
before_marker=$(query "$marker" PreferRawInput)
echo "before: MouseSpeed='${before_speed}' MouseThreshold1='${before_threshold}' PreferRawInput='${before_marker}'"

cli apply --dry-run "${tweaks[@]}" >"$work/dry-run.txt" || fail "dry run exited with $?"
grep -q 'MouseSpeed: .* -> "0" (REG_SZ)' "$work/dry-run.txt" || fail "dry run does not show the MouseSpeed write"
[ "$(query "$mouse" MouseSpeed)" = "$before_speed" ] || fail "dry run changed MouseSpeed"

cli apply --no-restore-point "${tweaks[@]}" >"$work/apply.txt" 2>"$work/apply-progress.txt" ||
    fail "apply exited with $?: $(cat "$work/apply.txt")"
[ "$(query "$mouse" MouseSpeed)" = "REG_SZ 0" ] || fail "MouseSpeed after apply: '$(query "$mouse" MouseSpeed)'"
[ "$(query "$mouse" MouseThreshold1)" = "REG_SZ 0" ] || fail "MouseThreshold1 after apply: '$(query "$mouse" MouseThreshold1)'"
[ "$(query "$marker" PreferRawInput)" = "REG_DWORD 0x1" ] || fail "PreferRawInput after apply: '$(query "$marker" PreferRawInput)'"
grep -q 'Completed\.' "$work/apply-progress.txt" || fail "no progress on standard error"

status=$(cli status "${tweaks[@]}" | tr -d '\r')
# A tweak may carry a note after its state ("applied  preference only").
[ "$(grep -cE ' applied( |$)' <<<"$status")" = 2 ] || fail "status after apply: $status"

[ "$(cli backups | tr -d '\r' | grep -c '\.json')" = 2 ] || fail "expected two value backups"

cli restore "${tweaks[@]}" >"$work/restore.txt" || fail "restore exited with $?: $(cat "$work/restore.txt")"
[ "$(query "$mouse" MouseSpeed)" = "$before_speed" ] || fail "MouseSpeed after restore: '$(query "$mouse" MouseSpeed)', before: '$before_speed'"
[ "$(query "$mouse" MouseThreshold1)" = "$before_threshold" ] || fail "MouseThreshold1 after restore: '$(query "$mouse" MouseThreshold1)', before: '$before_threshold'"
[ "$(query "$marker" PreferRawInput)" = "$before_marker" ] || fail "PreferRawInput after restore: '$(query "$marker" PreferRawInput)', before: '$before_marker'"

# The machine's facts as Wine reports them through the Win32 calls, the registry and WMI.
if cli info --json 2>"$work/info-errors.txt" | tr -d '\r' >"$work/info.json"; then
    echo "info under Wine:"
    cat "$work/info.json"
    grep -Eq '"windows_build": "[0-9]+"' "$work/info.json" || fail "info: no numeric Windows build"
    grep -Eq '"cpu_cores_logical": [1-9]' "$work/info.json" || fail "info: no logical processor"
    grep -Eq '"ram_total_gb": ([1-9]|0\.[0-9]*[1-9])' "$work/info.json" || fail "info: no memory"
    grep -Eq '"device": ".:\\\\"' "$work/info.json" || fail "info: no drive listed"
    grep -Eq '"boot_time": "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"' "$work/info.json" ||
        fail "info: no boot time"
else
    fail "info --json exited with an error: $(cat "$work/info-errors.txt")"
fi
cli info 2>/dev/null | tr -d '\r' >"$work/info.txt" || fail "info exited with $?"
grep -q '^Windows build  *[0-9]' "$work/info.txt" || fail "info text has no Windows build"

# An unknown id is a usage error.
set +e
cli status no_such_tweak >/dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "unknown id exited with $code, expected 2"

# The DNS listing runs Wine's netsh and reads the adapters through the adapter addresses API;
# an unknown preset is a usage error before anything runs.
cli dns --json >"$work/dns.json" || fail "dns exited with $?"
grep -q '"id": "cloudflare"' "$work/dns.json" || fail "dns --json lists no presets: $(cat "$work/dns.json")"
set +e
cli dns apply no_such_preset >/dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "unknown DNS preset exited with $code, expected 2"

if [ "$failures" -ne 0 ]; then
    echo "cli wine round trip: $failures check(s) failed" >&2
    exit 1
fi
echo "cli wine round trip: passed"

#!/usr/bin/env bash
# "scripts/run --list-targets" on this build tree names both drivers and every library the build
# places in bin/Drivers/ or bin/Tools/, on every run: the check for the optional targets once
# failed at random and left the gateway driver out.
set -uo pipefail
source_dir=$1
build_dir=$2
libraries=$(ninja -C "$build_dir" -t targets all | sed -n 's#^bin/\(Drivers\|Tools\)/\([^/:]*\)\.so: .*#\2#p')
expected=$(printf '%s\n' SerialAdapterDriver GatewayDriver $libraries | sort -u)
failed=0
for attempt in $(seq 20); do
    listed=$(CORVIX_BUILD_DIR="$build_dir" "$source_dir/scripts/run" --list-targets)
    status=$?
    missing=$(comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$listed" | sort -u))
    if [ "$status" -ne 0 ] || [ -n "$missing" ]; then
        echo "FAILED on run $attempt: exit $status, missing: ${missing//$'\n'/ }"
        failed=$((failed + 1))
    fi
done
[ "$failed" -eq 0 ]

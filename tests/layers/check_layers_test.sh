#!/usr/bin/env bash
# The layer check on small planted trees: each upward include must be refused by name, and the
# same trees with the include pointing down must pass.
set -uo pipefail
check="$1/scripts/check_layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# name | file | include | expected exit
cases=(
    "model reaches the network document|src/device/Device.h|network/DeviceNetWork.h|1"
    "core reaches a window|src/device/Device.h|device/ui/ParameterForm.h|1"
    "base reaches the link|src/base/Helper.cpp|link/RequestChannel.h|1"
    "driver reaches the program|drivers/serial/Port.cpp|base/Windows1252.h|1"
    "network uses the model|src/network/File.cpp|device/DeviceNetDevice.h|0"
    "window uses the network|src/network/ui/View.cpp|network/DeviceNetWork.h|0"
    "same layer|src/scanner/Cfg.cpp|device/DeviceNetDevice.h|0"
    "network reaches the painting|src/network/Report.cpp|paint/ReportPainter.h|1"
    "painting reaches a window|src/paint/Report.cpp|network/ui/BusView.h|1"
    "painting uses the network|src/paint/Report.cpp|network/DeviceNetWork.h|0"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name file include expected <<<"$row"
    tree="$work/$RANDOM$RANDOM"
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include "%s"\n' "$include" >"$tree/$file"
    output=$("$check" "$tree" 2>&1)
    status=$?
    [ "$status" -ne 0 ] && status=1
    if [ "$status" != "$expected" ]; then
        echo "FAILED: $name: exit $status, expected $expected: $output"
        failed=$((failed + 1))
    elif [ "$expected" = 1 ] && ! grep -q "$file" <<<"$output"; then
        echo "FAILED: $name: the refusal does not name $file: $output"
        failed=$((failed + 1))
    fi
done
[ "$failed" -eq 0 ] && echo "layer check: ${#cases[@]} planted trees judged right"
exit "$failed"
